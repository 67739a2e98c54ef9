/*
 * Queues one step per expect call and answers dialog requests from the front of that queue. The
 * request overrides go through take, which compares the kind and the request's text with the front
 * step and either hands the step over or reports a failure and leaves it queued. A step without a
 * value yields an empty result. Message, input, file and folder requests are recorded before take
 * runs, so unexpected ones are kept too. Steps must be queued before the code under test opens its
 * dialog.
 */
#include "platform/ui/testing/scripted_responder.h"

#include <QRegularExpression>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <gtest/gtest.h>

namespace platform::ui {

namespace {

// The table follows the order of Kind, so Kind::Popup, value 7, gives "pop-up menu"; a new kind
// needs its entry at the same position. Kind is private to the class, so callers pass it as an
// int.
const char* kindName(int kind)
{
    static const char* const names[] = {"message box", "input box",   "open dialog", "save dialog",
                                        "colour dialog", "font dialog", "folder dialog", "pop-up menu", "dialog"};
    return names[kind];
}

} // namespace

// m_previous is declared last, so the queue and the record vectors already exist when setResponder
// makes this object reachable.
ScriptedResponder::ScriptedResponder() : m_previous(setResponder(this)) {}

ScriptedResponder::~ScriptedResponder()
{
    // A dialog opened from here on no longer reaches this object. Nested scripts must end in
    // reverse order of creation, or the inner one would put back a responder that is already
    // destroyed.
    setResponder(m_previous);
    for (const Step& s : m_steps)
        ADD_FAILURE() << "expected " << kindName(int(s.kind)) << " \"" << s.match.toStdString()
                      << "\" never came";
}

ScriptedResponder& ScriptedResponder::expectMessage(const QString& textPart, Answer answer)
{
    Step s;
    s.kind = Kind::Message;
    s.match = textPart;
    s.answer = answer;
    m_steps.push_back(s);
    return *this;
}

ScriptedResponder& ScriptedResponder::expectInput(const QString& promptPart, std::optional<QString> text)
{
    Step s;
    s.kind = Kind::Input;
    s.match = promptPart;
    s.text = std::move(text);
    m_steps.push_back(s);
    return *this;
}

ScriptedResponder& ScriptedResponder::expectOpen(std::optional<QString> fileName, const QString& titlePart)
{
    Step s;
    s.kind = Kind::Open;
    s.match = titlePart;
    s.text = std::move(fileName);
    m_steps.push_back(s);
    return *this;
}

ScriptedResponder& ScriptedResponder::expectSave(std::optional<QString> fileName, const QString& titlePart)
{
    Step s;
    s.kind = Kind::Save;
    s.match = titlePart;
    s.text = std::move(fileName);
    m_steps.push_back(s);
    return *this;
}

// match stays empty, and every string contains the empty one, so take accepts a colour dialog with
// any title. Font and folder steps work the same way.
ScriptedResponder& ScriptedResponder::expectColor(std::optional<QColor> color)
{
    Step s;
    s.kind = Kind::Color;
    s.color = color;
    m_steps.push_back(s);
    return *this;
}

ScriptedResponder& ScriptedResponder::expectFont(std::optional<FontSpec> font)
{
    Step s;
    s.kind = Kind::Font;
    s.font = std::move(font);
    m_steps.push_back(s);
    return *this;
}

ScriptedResponder& ScriptedResponder::expectFolder(std::optional<QString> folder)
{
    Step s;
    s.kind = Kind::Folder;
    s.text = std::move(folder);
    m_steps.push_back(s);
    return *this;
}

ScriptedResponder& ScriptedResponder::expectPopup(const QString& menuName, std::optional<QString> itemName)
{
    Step s;
    s.kind = Kind::Popup;
    s.match = menuName;
    s.text = std::move(itemName);
    m_steps.push_back(s);
    return *this;
}

ScriptedResponder& ScriptedResponder::expectDialog(const QString& dialogName, std::function<void(QDialog&)> user)
{
    Step s;
    s.kind = Kind::Dialog;
    s.match = dialogName;
    s.user = std::move(user);
    m_steps.push_back(s);
    return *this;
}

int ScriptedResponder::modal(QDialog* dialog)
{
    Step s;
    if (!take(Kind::Dialog, dialog->objectName(), s))
        return QDialog::Rejected;
    // Set up front, so a user function that merely hides the dialog gives a cancelled result
    // instead of one left from an earlier showing.
    dialog->setResult(QDialog::Rejected);
    dialog->show();
    QApplication::processEvents();
    if (s.user)
        s.user(*dialog);
    if (dialog->isVisible()) {
        ADD_FAILURE() << "dialog \"" << dialog->objectName().toStdString() << "\" is still open";
        dialog->hide();
    }
    return dialog->result();
}

// Looks at the front step alone, so a matching step further back does not help a dialog that comes
// out of order. The part may stand anywhere in the subject, and case counts: "changes to" matches
// "Save changes to List1?". out is written on success only; a failure leaves the queue unchanged.
bool ScriptedResponder::take(Kind kind, const QString& subject, Step& out)
{
    if (!m_steps.empty() && m_steps.front().kind == kind && subject.contains(m_steps.front().match)) {
        out = std::move(m_steps.front());
        m_steps.pop_front();
        return true;
    }
    std::string next = "nothing";
    if (!m_steps.empty())
        next = std::string(kindName(int(m_steps.front().kind))) + " \""
               + m_steps.front().match.toStdString() + "\"";
    ADD_FAILURE() << "unexpected " << kindName(int(kind)) << ": \"" << subject.toStdString()
                  << "\" (the script expected " << next << ")";
    return false;
}

Answer ScriptedResponder::message(const MessageRequest& request)
{
    m_messages.push_back(request);
    Step s;
    const bool ok = take(Kind::Message, request.text, s);
    if (!ok)
        return cancelAnswerOf(request.buttons);
    // The scripted answer is returned even after this failure, so the test follows the branch the
    // script named.
    if (!answersOf(request.buttons).contains(s.answer))
        ADD_FAILURE() << "message box \"" << request.text.toStdString()
                      << "\" has no button for the scripted answer " << int(s.answer);
    return s.answer;
}

InputResult ScriptedResponder::input(const InputRequest& request)
{
    m_inputs.push_back(request);
    Step s;
    const bool ok = take(Kind::Input, request.prompt, s);
    if (!ok || !s.text)
        return {};
    return {true, *s.text};
}

FileResult ScriptedResponder::file(const FileRequest& request)
{
    m_files.push_back(request);
    Step s;
    const bool ok = take(request.kind == FileRequest::Save ? Kind::Save : Kind::Open, request.title, s);
    if (!ok || !s.text)
        return {};
    FileResult r;
    r.accepted = true;
    r.fileName = *s.text;
    // The single name and the list both carry the one scripted file, and filterIndex is echoed as
    // if the user left the filter alone.
    r.fileNames = {*s.text};
    r.filterIndex = request.filterIndex;
    return r;
}

ColorResult ScriptedResponder::color(const ColorRequest& request)
{
    Step s;
    const bool ok = take(Kind::Color, request.title, s);
    if (!ok || !s.color)
        return {};
    return {true, *s.color};
}

FontResult ScriptedResponder::font(const FontRequest& request)
{
    Step s;
    const bool ok = take(Kind::Font, request.title, s);
    if (!ok || !s.font)
        return {};
    return {true, *s.font};
}

FolderResult ScriptedResponder::folder(const FolderRequest& request)
{
    m_folders.push_back(request);
    Step s;
    const bool ok = take(Kind::Folder, request.title, s);
    if (!ok || !s.text)
        return {};
    return {true, *s.text};
}

} // namespace platform::ui

namespace platform::ui {

QAction* ScriptedResponder::popup(QMenu* menu, const QPoint&)
{
    Step s;
    if (!take(Kind::Popup, menu->objectName(), s))
        return nullptr;
    // The menu's own opening and closing signals run, as they would on screen.
    emit menu->aboutToShow();
    QAction* chosen = nullptr;
    if (s.text) {
        // "name(index)" picks one element of an item array, whose elements share a name.
        static const QRegularExpression element(QStringLiteral("^(.*)\\((\\d+)\\)$"));
        // "mnuCategoryItems(3)" is captured as "mnuCategoryItems" and "3". The index property is
        // compared as text, so "(03)" would not find index 3. If several actions match, the last
        // one wins.
        const QRegularExpressionMatch m = element.match(*s.text);
        for (QAction* a : menu->actions()) {
            if (m.hasMatch() ? a->objectName() == m.captured(1) &&
                                   a->property("index").toString() == m.captured(2)
                             : a->objectName() == *s.text)
                chosen = a;
        }
        if (!chosen) {
            ADD_FAILURE() << "pop-up menu \"" << menu->objectName().toStdString() << "\" has no item \""
                          << s.text->toStdString() << "\"";
            chosen = nullptr;
        } else if (!chosen->isEnabled() || !chosen->isVisible()) {
            ADD_FAILURE() << "item \"" << s.text->toStdString() << "\" of pop-up menu \""
                          << menu->objectName().toStdString() << "\" cannot be chosen now";
            chosen = nullptr;
        }
    }
    // The menu reports its closing before the action runs, so the action's slots find the work of
    // aboutToHide handlers done.
    emit menu->aboutToHide();
    if (chosen)
        chosen->trigger();
    return chosen;
}

} // namespace platform::ui
