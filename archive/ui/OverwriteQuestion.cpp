#include "archive/ui/OverwriteQuestion.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "app/Dialog.h"
#include "app/Prompts.h"

namespace vestrel {

OverwriteAnswer OverwriteQuestion::ask(const std::string& target) {
    if (all_)
        return *all_;
    // Over whatever is modal now (the progress box of a long run).
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent && owner_)
        parent = owner_->window();
    QMessageBox box(QMessageBox::Question, kCaption,
                    "This file is there already:\n" + QString::fromStdString(target) +
                        "\n\nReplace it with the one from the archive?",
                    QMessageBox::NoButton, parent);
    QPushButton* replace = box.addButton("&Replace", QMessageBox::AcceptRole);
    QPushButton* skip = box.addButton("&Skip", QMessageBox::RejectRole);
    QPushButton* replaceAll = box.addButton("Replace &all", QMessageBox::AcceptRole);
    QPushButton* skipAll = box.addButton("S&kip all", QMessageBox::RejectRole);
    QPushButton* cancel = box.addButton("Cancel", QMessageBox::RejectRole);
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
    return OverwriteAnswer::Cancel;
}

OverwriteCheck OverwriteQuestion::here() {
    return [this](const std::string& target) { return ask(target); };
}

OverwriteCheck OverwriteQuestion::fromWorker() {
    return [this](const std::string& target) {
        OverwriteAnswer answer = OverwriteAnswer::Cancel;
        QMetaObject::invokeMethod(
            qApp, [&] { answer = ask(target); }, Qt::BlockingQueuedConnection);
        return answer;
    };
}

}  // namespace vestrel
