/*
 * Builds the find bar and the offset bar, and turns what is typed in them into bytes or an offset.
 * The bars do no searching or moving themselves: Enter or a button leads to findNext or go, which
 * checks the field and calls the owner's search or goTo, then shows the outcome in state_. That
 * message stays until the user types or the next try replaces it.
 */
#include "archive/ui/FindBar.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vestrel {

namespace {

// Without focus, a click on a button leaves the keyboard in the field, and without auto default
// Enter does not press a button in a dialog.
QPushButton* barButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QHBoxLayout* barLayout(QWidget* bar) {
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

// Qt gives the main key and the one on the number pad different codes.
bool isEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

}  // namespace

// The words are joined before being cut into pairs, so spaces may fall anywhere: "0x4d 5a" and "4
// d5 a" both become "4d5a" and give 77 and 90. Empty text gives nothing rather than an empty list.
std::optional<std::vector<std::uint8_t>> parseHexBytes(const QString& text) {
    QString digits;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts))
        digits += word.startsWith(u"0x", Qt::CaseInsensitive) ? word.mid(2) : word;
    if (digits.isEmpty() || digits.size() % 2 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        bool ok = false;
        const uint value = digits.mid(i, 2).toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        bytes.push_back(std::uint8_t(value));
    }
    return bytes;
}

// "0x4d2" and "4d2h" both give 1234, while "4d2" is read as decimal and fails. The prefix is
// tested first, so "0x4d2h" keeps its h and fails too. A number beyond 64 bits gives nothing.
std::optional<std::uint64_t> parseOffset(const QString& text) {
    QString t = text.trimmed();
    int base = 10;
    if (t.startsWith(u"0x", Qt::CaseInsensitive)) {
        t = t.mid(2);
        base = 16;
    } else if (t.endsWith(u'h', Qt::CaseInsensitive)) {
        t.chop(1);
        base = 16;
    }
    bool ok = false;
    const qulonglong value = t.toULongLong(&ok, base);
    if (!ok || t.isEmpty())
        return std::nullopt;
    return std::uint64_t(value);
}

FindBar::FindBar(QWidget* parent) : QWidget(parent) {
    auto* row = barLayout(this);
    row->addWidget(new QLabel(QCoreApplication::translate("FindBar", "Find:"), this));
    field_ = new QLineEdit(this);
    field_->setClearButtonEnabled(true);
    row->addWidget(field_, 1);
    kind_ = barButton(QCoreApplication::translate("FindBar", "Hex"), this);
    kind_->setObjectName("hexKind");
    kind_->setCheckable(true);
    kind_->setToolTip(QCoreApplication::translate(
        "FindBar", "The field holds bytes in hex (\"4d 5a 90\") instead of text"));
    row->addWidget(kind_);
    auto* previous = barButton(QCoreApplication::translate("FindBar", "Previous"), this);
    auto* next = barButton(QCoreApplication::translate("FindBar", "Next"), this);
    row->addWidget(previous);
    row->addWidget(next);
    state_ = new QLabel(this);
    // Room for this message is kept from the start, so that the field does not shrink when it
    // appears.
    state_->setMinimumWidth(fontMetrics().horizontalAdvance(
                                QCoreApplication::translate("FindBar", "Not valid hex bytes")) +
                            8);
    row->addWidget(state_);
    connect(previous, &QPushButton::clicked, this, [this] { findNext(true); });
    connect(next, &QPushButton::clicked, this, [this] { findNext(false); });
    // textEdited comes only from the user's typing, not from setText in code.
    connect(field_, &QLineEdit::textEdited, state_, &QLabel::clear);
    setForBytes(false);
    hide();
}

void FindBar::setForBytes(bool bytes) {
    kind_->setVisible(bytes);
    state_->clear();
}

bool FindBar::hexChosen() const {
    // isHidden asks about the button's own state, where isVisible would also be false while the
    // whole bar is hidden. A button left checked does not count once setForBytes(false) has hidden
    // it.
    return !kind_->isHidden() && kind_->isChecked();
}

void FindBar::open() {
    show();
    field_->setFocus();
    field_->selectAll();
}

void FindBar::findNext(bool backwards) {
    if (field_->text().isEmpty() || !search)
        return;
    // Checked here so that bad hex gets its own message instead of "Not found"; search gets the
    // text as typed and not the parsed bytes.
    if (hexChosen() && !parseHexBytes(field_->text())) {
        state_->setText(QCoreApplication::translate("FindBar", "Not valid hex bytes"));
        return;
    }
    state_->setText(search(field_->text(), hexChosen(), backwards)
                        ? QString()
                        : QCoreApplication::translate("FindBar", "Not found"));
}

std::string FindBar::stateText() const {
    return state_->text().toStdString();
}

void FindBar::keyPressEvent(QKeyEvent* event) {
    // The line edit passes Enter on to its parent, which is how it arrives here. It is not handed
    // further, so the window around the bar does not see it.
    if (isEnter(event))
        return findNext(event->modifiers().testFlag(Qt::ShiftModifier));
    QWidget::keyPressEvent(event);
}

GoToBar::GoToBar(QWidget* parent) : QWidget(parent) {
    auto* row = barLayout(this);
    row->addWidget(new QLabel(QCoreApplication::translate("FindBar", "Go to offset:"), this));
    field_ = new QLineEdit(this);
    field_->setPlaceholderText(QCoreApplication::translate("FindBar", "1234, 0x4d2 or 4d2h"));
    row->addWidget(field_, 1);
    auto* go = barButton(QCoreApplication::translate("FindBar", "Go"), this);
    row->addWidget(go);
    state_ = new QLabel(this);
    row->addWidget(state_);
    // this-> is needed because the local button go hides the method of the same name.
    connect(go, &QPushButton::clicked, this, [this] { this->go(); });
    connect(field_, &QLineEdit::textEdited, state_, &QLabel::clear);
    hide();
}

void GoToBar::open() {
    show();
    field_->setFocus();
    field_->selectAll();
}

void GoToBar::go() {
    // The offset is only parsed here; whether it lies within the bytes is for goTo to say, and
    // success clears the message.
    const auto offset = parseOffset(field_->text());
    if (!offset) {
        state_->setText(QCoreApplication::translate("FindBar", "Not an offset"));
        return;
    }
    state_->setText(goTo && goTo(*offset) ? QString()
                                          : QCoreApplication::translate("FindBar", "Past the end"));
}

std::string GoToBar::stateText() const {
    return state_->text().toStdString();
}

void GoToBar::keyPressEvent(QKeyEvent* event) {
    if (isEnter(event))
        return go();
    QWidget::keyPressEvent(event);
}

}  // namespace vestrel
