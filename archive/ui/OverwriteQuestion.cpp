/*
 * Asks whether to replace an existing file and remembers an answer given for all. ask() shows the
 * box on the user-interface thread; here() calls it directly, and fromWorker() hands the call over
 * from another thread and waits for the answer. Both callbacks hold this object's address, so it
 * has to outlive them. all_ is not cleared once set, so a new run needs a new object to be asked
 * again.
 */
#include "archive/ui/OverwriteQuestion.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "app/Dialog.h"
#include "app/Prompts.h"

namespace vestrel {

// The box's caption, for the translations.
[[maybe_unused]] constexpr const char* kCaptionText =
    QT_TRANSLATE_NOOP("OverwriteQuestion", "Unstuff");

OverwriteAnswer OverwriteQuestion::ask(const std::string& target) {
    if (all_)
        return *all_;
    // Over whatever is modal now (the progress box of a long run).
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent && owner_)
        parent = owner_->window();
    QMessageBox box(
        QMessageBox::Question, QCoreApplication::translate("OverwriteQuestion", kCaption),
        QCoreApplication::translate("OverwriteQuestion", "This file is there already:") + "\n" +
            QString::fromStdString(target) + "\n\n" +
            QCoreApplication::translate("OverwriteQuestion",
                                        "Replace it with the one from the archive?"),
        QMessageBox::NoButton, parent);
    QPushButton* replace = box.addButton(
        QCoreApplication::translate("OverwriteQuestion", "&Replace"), QMessageBox::AcceptRole);
    QPushButton* skip = box.addButton(QCoreApplication::translate("OverwriteQuestion", "&Skip"),
                                      QMessageBox::RejectRole);
    QPushButton* replaceAll = box.addButton(
        QCoreApplication::translate("OverwriteQuestion", "Replace &all"), QMessageBox::AcceptRole);
    QPushButton* skipAll = box.addButton(
        QCoreApplication::translate("OverwriteQuestion", "S&kip all"), QMessageBox::RejectRole);
    QPushButton* cancel = box.addButton(QCoreApplication::translate("OverwriteQuestion", "Cancel"),
                                        QMessageBox::RejectRole);
    // Enter falls on Skip and Escape on Cancel, so neither key replaces a file by accident.
    box.setDefaultButton(skip);
    box.setEscapeButton(cancel);
    runModalDialog(box);
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == replace)
        return OverwriteAnswer::Replace;
    if (clicked == skip)
        return OverwriteAnswer::Skip;
    if (clicked == replaceAll)
        return *(all_ = OverwriteAnswer::Replace);
    if (clicked == skipAll)
        return *(all_ = OverwriteAnswer::Skip);
    // Also reached when the box is closed without one of the other buttons.
    return OverwriteAnswer::Cancel;
}

OverwriteCheck OverwriteQuestion::here() {
    return [this](const std::string& target) { return ask(target); };
}

OverwriteCheck OverwriteQuestion::fromWorker() {
    return [this](const std::string& target) {
        OverwriteAnswer answer = OverwriteAnswer::Cancel;
        // The connection blocks until ask() has returned, which is why answer and target can be
        // captured by reference. Called on the user-interface thread itself, it would deadlock.
        QMetaObject::invokeMethod(
            qApp, [&] { answer = ask(target); }, Qt::BlockingQueuedConnection);
        return answer;
    };
}

}  // namespace vestrel
