#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/ui/responder.h"

namespace platform::ui {

// A responder for tests: answers dialogs from a script, in order. It is
// installed while it lives. A dialog the script does not expect next fails
// the running test at once, naming the dialog's text, and gets the
// cancel-like answer so that the code under test runs on; expectations left
// over when the script ends fail the test too.
//
//   ScriptedResponder script;
//   script.expectMessage("Save changes to", Answer::Yes);
//   window.close();
class ScriptedResponder : public Responder {
public:
    ScriptedResponder();
    ~ScriptedResponder() override;
    ScriptedResponder(const ScriptedResponder&) = delete;
    ScriptedResponder& operator=(const ScriptedResponder&) = delete;

    // textPart must occur in the message's text (empty: any text).
    ScriptedResponder& expectMessage(const QString& textPart, Answer answer);
    // No text: the user cancels.
    ScriptedResponder& expectInput(const QString& promptPart, std::optional<QString> text);
    // titlePart must occur in the dialog's title (empty: any). No file: cancelled.
    ScriptedResponder& expectOpen(std::optional<QString> fileName, const QString& titlePart = {});
    ScriptedResponder& expectSave(std::optional<QString> fileName, const QString& titlePart = {});
    ScriptedResponder& expectColor(std::optional<QColor> color);
    ScriptedResponder& expectFont(std::optional<FontSpec> font);
    ScriptedResponder& expectFolder(std::optional<QString> folder);
    // A pop-up menu (by its name); the item with that name is chosen, none closes the menu.
    // An element of an item array is named with its index: "mnuCategoryItems(3)".
    ScriptedResponder& expectPopup(const QString& menuName, std::optional<QString> itemName);
    // A dialog of the program shown modally (by its name): it is shown
    // without modality, `user` acts in it as the user would, and its result
    // is what the dialog holds when `user` returns. A dialog that is still
    // open then fails the test and is hidden.
    ScriptedResponder& expectDialog(const QString& dialogName, std::function<void(QDialog&)> user);

    // Expectations not yet met.
    int pending() const { return int(m_steps.size()); }
    // Every request that came, expected or not, in order.
    const std::vector<MessageRequest>& messages() const { return m_messages; }
    const std::vector<InputRequest>& inputs() const { return m_inputs; }
    const std::vector<FileRequest>& files() const { return m_files; }
    const std::vector<FolderRequest>& folders() const { return m_folders; }

    Answer message(const MessageRequest& request) override;
    InputResult input(const InputRequest& request) override;
    FileResult file(const FileRequest& request) override;
    ColorResult color(const ColorRequest& request) override;
    FontResult font(const FontRequest& request) override;
    FolderResult folder(const FolderRequest& request) override;
    QAction* popup(QMenu* menu, const QPoint& globalPos) override;
    int modal(QDialog* dialog) override;

private:
    enum class Kind { Message, Input, Open, Save, Color, Font, Folder, Popup, Dialog };
    struct Step {
        Kind kind = Kind::Message;
        QString match;
        Answer answer = Answer::OK;
        std::optional<QString> text;
        std::optional<QColor> color;
        std::optional<FontSpec> font;
        std::function<void(QDialog&)> user;
    };
    // The next step when it is of this kind and matches; a test failure otherwise.
    bool take(Kind kind, const QString& subject, Step& out);

    std::deque<Step> m_steps;
    std::vector<MessageRequest> m_messages;
    std::vector<InputRequest> m_inputs;
    std::vector<FileRequest> m_files;
    std::vector<FolderRequest> m_folders;
    Responder* m_previous = nullptr;
};

} // namespace platform::ui
