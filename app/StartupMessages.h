#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

namespace vestrel {

// Holds back Qt's messages while the toolkit looks for a display. When it
// finds none, the program says so in one line on stderr and ends with status
// 1, instead of Qt's lines of advice and its abort; when it finds one, the
// held messages are passed on as usual. One at a time, for main().
class StartupMessages {
public:
    StartupMessages();
    ~StartupMessages();
    StartupMessages(const StartupMessages&) = delete;
    StartupMessages& operator=(const StartupMessages&) = delete;

    // The toolkit is up: pass on what was held and stop holding.
    void release();

    // The one line said when Qt cannot start: from its first warning about
    // the window system and its fatal message.
    static QString failureLine(const QString& firstReason, const QString& fatal);

private:
    struct Held {
        QtMsgType type;
        QByteArray category;
        QString text;
    };
    static void hold(QtMsgType type, const QMessageLogContext& context, const QString& text);

    QtMessageHandler previous_ = nullptr;
    std::vector<Held> held_;
    bool holding_ = false;
};

}  // namespace vestrel
