/*
 * Switches the whole application between a light and a dark look and finds out which of the two
 * the desktop prefers. The preference is asked of Qt, then of the platform's own setting, and
 * falls back to light. Setting a scheme first saves the style and palette the application started
 * with, so that light can bring them back. A single callback hears of desktop changes, whichever
 * source announces them, and it is up to that callback to ask for the new preference and set it.
 */
#include "app/ColorScheme.h"

#include <QApplication>
#include <QPalette>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleHints>
#include <QVariant>

#ifdef VESTREL_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#endif

namespace vestrel {

namespace {

// Holds the one callback; empty until watchDesktopColorScheme is first called.
std::function<void()>& schemeChanged() {
    static std::function<void()> changed;
    return changed;
}

void announceSchemeChange() {
    // Calling an empty std::function throws, hence the test.
    if (schemeChanged())
        schemeChanged()();
}

}  // namespace

#ifdef VESTREL_HAVE_DBUS
// Hears the settings portal announce another light or dark preference.
class DesktopSchemeWatcher : public QObject {
    Q_OBJECT
public slots:
    // The signal comes for other settings too, so group and key are both compared. The new value
    // is not passed on: the callback asks for the preference itself.
    void settingChanged(const QString& group, const QString& key, const QDBusVariant&) {
        if (group == "org.freedesktop.appearance" && key == "color-scheme")
            announceSchemeChange();
    }
};
#endif

}  // namespace vestrel

namespace vestrel {

namespace {

struct Started {
    QString styleName;
    QPalette palette;
};

// The style and palette the application had before any scheme was set.
const Started& started() {
    // Filled on the first call and never again, so that call must come before the style or palette
    // is changed; setColorScheme makes it its first step.
    static const Started s{QApplication::style()->name(), QApplication::palette()};
    return s;
}

ColorScheme& current() {
    static ColorScheme scheme = ColorScheme::Light;
    return scheme;
}

// Colours set without a group hold for all groups, so the Disabled ones must be set after them or
// they would be overwritten.
QPalette darkPalette() {
    const QColor window(45, 45, 48), base(30, 30, 32), text(230, 230, 230), disabled(128, 128, 128),
        highlight(42, 130, 218);
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, QColor(60, 60, 64));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(55, 55, 58));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(255, 90, 90));
    p.setColor(QPalette::Light, QColor(75, 75, 78));
    p.setColor(QPalette::Midlight, QColor(62, 62, 65));
    p.setColor(QPalette::Mid, QColor(40, 40, 42));
    p.setColor(QPalette::Dark, QColor(25, 25, 27));
    p.setColor(QPalette::Shadow, QColor(10, 10, 10));
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(100, 170, 255));
    p.setColor(QPalette::LinkVisited, QColor(170, 140, 255));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    // Where a style etches disabled text with the Light colour, the window's own colour makes that
    // second image disappear.
    p.setColor(QPalette::Disabled, QPalette::Light, window);
    return p;
}

}  // namespace

ColorScheme desktopColorScheme() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    switch (QGuiApplication::styleHints()->colorScheme()) {
        case Qt::ColorScheme::Dark:
            return ColorScheme::Dark;
        case Qt::ColorScheme::Light:
            return ColorScheme::Light;
        // Qt does not know, so the platform's own setting below is asked.
        case Qt::ColorScheme::Unknown:
            break;
    }
#endif
#ifdef _WIN32
    QSettings personalize(
        "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        QSettings::NativeFormat);
    const QVariant light = personalize.value("AppsUseLightTheme");
    // Zero means dark, another number light; where the value is missing the search goes on.
    if (light.isValid())
        return light.toInt() == 0 ? ColorScheme::Dark : ColorScheme::Light;
#endif
#ifdef VESTREL_HAVE_DBUS
    // org.freedesktop.appearance color-scheme: 1 prefers dark, 2 light, 0 neither.
    QDBusMessage read = QDBusMessage::createMethodCall("org.freedesktop.portal.Desktop",
                                                       "/org/freedesktop/portal/desktop",
                                                       "org.freedesktop.portal.Settings", "Read");
    read << QString("org.freedesktop.appearance") << QString("color-scheme");
    // Blocks the caller for up to 1000 ms when the portal does not answer; an error or an empty
    // reply leads to Light.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(read, QDBus::Block, 1000);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        QVariant value = reply.arguments().first();
        // The value comes wrapped once or twice in a variant.
        while (value.canConvert<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
        if (value.toUInt() == 1)
            return ColorScheme::Dark;
    }
#endif
    return ColorScheme::Light;
}

void watchDesktopColorScheme(std::function<void()> changed) {
    // Read before the assignment below, which would make every call look like a later one. Only
    // the first call connects to the desktop's signal; later calls just swap the callback, so one
    // change is not announced twice.
    const bool first = !schemeChanged();
    schemeChanged() = std::move(changed);
    if (!first)
        return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    QObject::connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged,
                     QCoreApplication::instance(), [] { announceSchemeChange(); });
#elif defined(VESTREL_HAVE_DBUS)
    auto* watcher = new DesktopSchemeWatcher;
    // The application owns the watcher, which therefore lives until the program ends.
    watcher->setParent(QCoreApplication::instance());
    QDBusConnection::sessionBus().connect(
        "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
        "org.freedesktop.portal.Settings", "SettingChanged", watcher,
        SLOT(settingChanged(QString, QString, QDBusVariant)));
#endif
}

void setColorScheme(ColorScheme scheme) {
    // Must stay ahead of setStyle: on the first call it saves the look that Light restores.
    const Started& s = started();
    current() = scheme;
    if (scheme == ColorScheme::Dark) {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        // The palette follows the style in both branches, because changing the application's style
        // resets the palette.
        QApplication::setPalette(darkPalette());
    } else {
        QApplication::setStyle(QStyleFactory::create(s.styleName));
        QApplication::setPalette(s.palette);
    }
}

ColorScheme colorScheme() {
    return current();
}

bool isDarkPalette(const QPalette& palette) {
    // Lightness runs from 0 to 255 and is the mean of the largest and smallest component: the dark
    // base (30, 30, 32) gives 31 and counts as dark, white gives 255 and does not.
    return palette.color(QPalette::Base).lightness() < 128;
}

}  // namespace vestrel

#include "ColorScheme.moc"
