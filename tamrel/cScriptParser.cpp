/*
 * Runs one block of a script file against the two settings files of the host program. RunScript
 * loads and cleans the lines, applies the Dim lines ahead of the first header to m_Start and hands
 * the block name to ExecuteScript. That walks the block line by line through ExecuteLine, which
 * matches the keyword and passes the rest to a handler; Call comes back into ExecuteScript.
 * Handlers read and write keys through the shared Profile, which RunScript flushes once the block
 * is done. Errors are shown in a message box with the current line, so m_CurrentLine and
 * m_CurrentText must be set before a statement runs.
 */
#include "tamrel/cScriptParser.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mCommonSubsLines.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mStoredPaths.h"
#include "common/mTextLines.h"
#include "platform/host/process.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "tamrel/cIniCache.h"
#include "tamrel/mCommandLine.h"
#include "tamrel/mProgramSettings.h"

namespace tamrel {

namespace {

// One set for the whole program, made at the first call. An empty member means that the caller
// falls back to the real function, so each use has to test the member first.
ScriptHostActions& Actions()
{
    static ScriptHostActions actions;
    return actions;
}

void Wait(double sngMilliseconds)
{
    if (Actions().delay)
        Actions().delay(sngMilliseconds);
    else
        Delay(sngMilliseconds);
}

// Keywords that take an argument are passed with their trailing blank. Script lines are trimmed
// beforehand, so a bare "Set" does not match "Set " and ends up as a script error.
bool StartsWith(const QString& strLine, QLatin1String keyword)
{
    return strLine.startsWith(keyword, Qt::CaseInsensitive);
}

bool Is(const QString& strLine, QLatin1String keyword)
{
    return strLine.compare(keyword, Qt::CaseInsensitive) == 0;
}

bool SameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void ShowMessage(const QString& strText, platform::ui::MessageIcon icon)
{
    platform::ui::msgBox(strText, platform::ui::Buttons::OK, icon);
}

// The text of a message statement: its quotes removed, "\n" a line break.
QString MessageText(const QString& strArgument)
{
    QString text = RemoveQuotes(strArgument);
    // Works on the two characters backslash and n, in either case, so "\N" breaks the line too.
    text.replace(QLatin1String("\\n"), QLatin1String("\n"), Qt::CaseInsensitive);
    return text;
}

// Stands in for a section name in a script path; ParsePath puts ResolutionSectionName in its
// place.
const QString ScreenResolutionPlaceholder = QStringLiteral("[%Screen_Resolution%]");

} // namespace

ScriptHostActions SetScriptHostActions(ScriptHostActions actions)
{
    ScriptHostActions previous = Actions();
    Actions() = std::move(actions);
    return previous;
}

// With nothing but blanks the two indexes cross and the length comes to 0: for two blanks, first
// ends at 2 and last stays at 1, so mid(2, 0) gives an empty text. For "  a " both end at 2, which
// gives "a".
QString TrimScriptLine(const QString& strLine)
{
    int first = 0;
    int last = int(strLine.size()) - 1;
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (first <= last && blank(strLine.at(first)))
        ++first;
    while (last >= first && blank(strLine.at(last)))
        --last;
    return strLine.mid(first, last - first + 1);
}

// The state of the run is set up before the first line is looked at, because the Dim lines ahead
// of the headers already use it. ScriptExecuted becomes true even when the block was not found or
// statements failed; it depends only on the file being there and on the keep switch.
void cScriptParser::RunScript(const QString& strFileName, const QString& strScriptName, const QString& strC)
{
    ScriptExecuted = false;
    if (!FileExists(strFileName)) {
        ShowMessage(GetResourceString(3021) + QLatin1Char(' ') + strFileName + QLatin1String("\n\n") +
                        GetResourceString(3022),
                    platform::ui::MessageIcon::Critical);
        return;
    }
    const bool keep = SameText(strC, QStringLiteral("c"));

    m_Lines = ReadTextFileLines(strFileName);
    // Comment lines are emptied, not removed, so that an index into m_Lines stays the line's
    // position in the file, which error messages show.
    for (QString& line : m_Lines) {
        line = TrimScriptLine(line);
        if (line.startsWith(QLatin1String("//")))
            line.clear();
    }
    m_BlockRuns = 0;
    m_RunEnded = false;
    m_FileName = strFileName;
    // The four import and export files start out empty; CopyScript refuses to work with one that
    // is still empty.
    m_Start = Variables{WincmdIni, WcxftpIni, {}, {}, {}, {}};
    // Taken before any Dim runs, so that a CommanderPath set ahead of the first header also counts
    // as changed when RunCommander compares.
    m_CommanderPathAtStart = CurrentCommanderPath;

    QString name = strScriptName;
    // Goes as far as the first header even when a block name was given, since the Dim lines above
    // it apply to all blocks. Any other statement there is reported and skipped. With no name
    // given, "Script Main" makes the name "Main".
    for (int i = 0; i < m_Lines.size(); ++i) {
        const QString& line = m_Lines.at(i);
        if (line.isEmpty())
            continue;
        m_CurrentLine = i;
        m_CurrentText = line;
        if (StartsWith(line, QLatin1String("Script "))) {
            if (name.isEmpty())
                name = line.mid(7);
            break;
        }
        if (StartsWith(line, QLatin1String("Dim ")))
            SetScriptVariable(line.mid(4), m_Start);
        else
            ReportScriptError();
    }

    ExecuteScript(name);

    ScriptExecuted = !keep;
    // A failed flush belongs to no single statement, so it is shown without the line and text that
    // ReportScriptError would add.
    if (const platform::Result<> flushed = Profile->Flush(); !flushed)
        ShowMessage(flushed.error(), platform::ui::MessageIcon::Critical);
    RestoreCommanderPath();
}

// Finds the first header of that name, case ignored, and runs the lines below it until a statement
// ends the block, the run ends or the file does. Nothing is returned to a calling block: it goes
// on after its Call unless m_RunEnded is set.
void cScriptParser::ExecuteScript(const QString& strName)
{
    int header = -1;
    for (int i = 0; i < m_Lines.size(); ++i) {
        const QString& line = m_Lines.at(i);
        if (StartsWith(line, QLatin1String("Script ")) && SameText(line.mid(7), strName)) {
            header = i;
            break;
        }
    }
    if (header < 0) {
        ShowMessage(GetResourceString(259) + QLatin1String(" \"Script ") + strName + QLatin1Char('"'),
                    platform::ui::MessageIcon::Critical);
        return;
    }
    // Counts every block run of the script, not the depth of nesting, and is never lowered. This
    // stops blocks that call each other without end: run 1024 still goes ahead, run 1025 is
    // refused.
    if (++m_BlockRuns > MaximumBlockRuns) {
        ShowMessage(QStringLiteral("Run-time error '28':\n\nOut of stack space"), platform::ui::MessageIcon::Exclamation);
        return;
    }
    // The error names the current statement, which is the Call line when the block was called.
    if (!IsValidBlockName(strName))
        return;

    // Each block run gets its own copy, so a Dim inside a block reaches neither its caller nor the
    // blocks it calls. CommanderPath and ResolutionSectionName are not part of the copy and do
    // carry over.
    Variables vars = m_Start;
    // m_RunEnded is tested before each line because a called block may have set it; that is how a
    // cancelled close stops all the callers as well.
    for (int i = header + 1; i < m_Lines.size() && !m_RunEnded; ++i) {
        if (m_Lines.at(i).isEmpty())
            continue;
        m_CurrentLine = i;
        m_CurrentText = m_Lines.at(i);
        const Flow flow = ExecuteLine(m_CurrentText, vars);
        if (flow == Flow::EndBlock)
            return;
        if (flow == Flow::EndRun)
            m_RunEnded = true;
    }
}

// Tries the keywords in turn and carries out the first that fits. A faulty statement is reported
// and still gives Flow::Next, so the script goes on with the line after it.
cScriptParser::Flow cScriptParser::ExecuteLine(const QString& strLine, Variables& vars)
{
    using platform::ui::Answer;
    using platform::ui::Buttons;
    using platform::ui::MessageIcon;

    if (StartsWith(strLine, QLatin1String("Set "))) {
        SetScriptValue(strLine.mid(4), vars);
    } else if (Is(strLine, QLatin1String("CloseTC"))) {
        const CloseCommanderResult closed =
            Actions().closeCommander ? Actions().closeCommander(250) : CloseCommander(250);
        // Ends the calling blocks too, so no later statement runs after a cancelled close. Any
        // other result lets the script continue.
        if (closed == CloseCommanderResult::Cancelled)
            return Flow::EndRun;
    } else if (StartsWith(strLine, QLatin1String("RunTC "))) {
        return RunCommander(strLine.mid(6), vars);
    } else if (Is(strLine, QLatin1String("RunTC"))) {
        return RunCommander(QString(), vars);
    } else if (StartsWith(strLine, QLatin1String("Sleep "))) {
        bool number = false;
        const double milliseconds = strLine.mid(6).trimmed().toDouble(&number);
        // 250 is taken off the time given: "Sleep 1000" waits for 750.
        if (number)
            Wait(milliseconds - 250);
        else
            ReportScriptError();
    } else if (StartsWith(strLine, QLatin1String("Call "))) {
        // strLine refers to m_CurrentText, which the called block overwrites with its own lines.
        // Nothing may read strLine after this call.
        ExecuteScript(strLine.mid(5));
    } else if (StartsWith(strLine, QLatin1String("Comment "))) {
        CommentScriptKey(strLine.mid(8), vars, true);
    } else if (StartsWith(strLine, QLatin1String("UnComment "))) {
        CommentScriptKey(strLine.mid(10), vars, false);
    } else if (StartsWith(strLine, QLatin1String("Delete "))) {
        DeleteScriptKey(strLine.mid(7), vars);
    } else if (StartsWith(strLine, QLatin1String("Import "))) {
        CopyScript(strLine.mid(7), vars, true);
    } else if (StartsWith(strLine, QLatin1String("Export "))) {
        CopyScript(strLine.mid(7), vars, false);
    } else if (StartsWith(strLine, QLatin1String("Dim "))) {
        SetScriptVariable(strLine.mid(4), vars);
    } else if (Is(strLine, QLatin1String("Beep"))) {
        platform::ui::beep();
    } else if (StartsWith(strLine, QLatin1String("MsgBoxOK "))) {
        platform::ui::msgBox(MessageText(strLine.mid(9)), Buttons::OK, MessageIcon::Information);
    } else if (StartsWith(strLine, QLatin1String("MsgBoxYesNo "))) {
        // Any answer but Yes ends this block alone; a block that called it goes on.
        if (platform::ui::msgBox(MessageText(strLine.mid(12)), Buttons::YesNo, MessageIcon::Question) != Answer::Yes)
            return Flow::EndBlock;
    } else if (Is(strLine, QLatin1String("End Script")) || Is(strLine, QLatin1String("End"))) {
        return Flow::EndBlock;
    } else if (StartsWith(strLine, QLatin1String("Script "))) {
        ReportScriptError();
        return Flow::EndBlock;
    } else {
        ReportScriptError();
    }
    return Flow::Next;
}

// Only shows the message; it stops nothing. A caller that must not go on has to return by itself.
void cScriptParser::ReportScriptError(const QString& strReason)
{
    QString text = GetResourceString(3015) + QLatin1String(" \"") + m_FileName + QLatin1String("\"\n\n") +
                   GetResourceString(3016) + QLatin1Char(' ') + QString::number(m_CurrentLine) +
                   QLatin1String(" --> ") + m_CurrentText;
    if (!strReason.isEmpty())
        text += QLatin1String("\n\n") + strReason;
    ShowMessage(text, platform::ui::MessageIcon::Critical);
}

// Reports a failed write and lets the script go on. Where a later step depends on the write, the
// caller tests the result itself.
void cScriptParser::CheckWrite(const platform::Result<>& result)
{
    if (!result)
        ReportScriptError(result.error());
}

// Allows ASCII letters, digits and the underscore, with no digit in front: "Block_1" passes, "1st"
// and "My block" do not. The empty name is ruled out first, so at(0) is not reached for it.
bool cScriptParser::IsValidBlockName(const QString& strName)
{
    bool valid = !strName.isEmpty() && !strName.at(0).isDigit();
    for (const QChar c : strName)
        if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
              (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_')))
            valid = false;
    if (!valid)
        ReportScriptError();
    return valid;
}

// CommanderPath goes into the program-wide setting, the other names into vars, which is m_Start
// for lines ahead of the first header and the block's own copy inside one.
void cScriptParser::SetScriptVariable(const QString& strText, Variables& vars)
{
    const QString name = GetLineKey(strText);
    const QString value = GetLineValue(strText);
    const auto is = [&name](const char* variable) { return SameText(name, QLatin1String(variable)); };
    if (is("CommanderPath")) {
        CurrentCommanderPath = ExpandPath(RemoveBackslash(value));
    } else if (is("Wincmd")) {
        vars.Wincmd = ExpandPath(value);
        // The section name is derived from the settings file, so it has to follow each change of
        // Wincmd or the placeholder would resolve for the former file.
        ResolutionSectionName = GetResolutionSectionName(vars.Wincmd);
    } else if (is("Wcxftp")) {
        vars.Wcxftp = ExpandPath(value);
    } else if (is("ImportWincmd")) {
        vars.ImportWincmd = ExpandPath(value);
    } else if (is("ImportWcxftp")) {
        vars.ImportWcxftp = ExpandPath(value);
    } else if (is("ExportWincmd")) {
        vars.ExportWincmd = ExpandPath(value);
    } else if (is("ExportWcxftp")) {
        vars.ExportWcxftp = ExpandPath(value);
    } else {
        ReportScriptError();
    }
}

// Callers ask for at least 2 parts, which the access to parts.at(1) relies on. The path is fully
// filled in only when the result is true; parts then tells a section (2) from a key (3).
bool cScriptParser::ParsePath(const QString& strPath, int lngMinParts, int lngMaxParts, ScriptPath& path)
{
    QStringList parts = strPath.split(QLatin1Char('\\'));
    if (parts.size() < lngMinParts || parts.size() > lngMaxParts) {
        ReportScriptError();
        return false;
    }
    // The escapes are replaced after the split, so that a section or key name can hold a backslash
    // without being cut there. The escape for "=" serves Set, which cuts its argument at the first
    // "=".
    for (QString& part : parts) {
        part = part.trimmed();
        part.replace(QLatin1String("[OrvaneTCEditors0x5C]"), QLatin1String("\\"), Qt::CaseInsensitive);
        part.replace(QLatin1String("[OrvaneTCEditors0x3D]"), QLatin1String("="), Qt::CaseInsensitive);
    }
    if (SameText(parts.at(0), QStringLiteral("Wincmd.ini")))
        path.wincmdFile = true;
    else if (SameText(parts.at(0), QStringLiteral("Wcx_ftp.ini")))
        path.wincmdFile = false;
    else {
        ReportScriptError();
        return false;
    }
    path.section = SameText(parts.at(1), ScreenResolutionPlaceholder) ? ResolutionSectionName : parts.at(1);
    path.key = parts.size() > 2 ? parts.at(2) : QString();
    path.parts = int(parts.size());
    return true;
}

void cScriptParser::SetScriptValue(const QString& strArgument, const Variables& vars)
{
    const qsizetype equals = strArgument.indexOf(QLatin1Char('='));
    ScriptPath path;
    if (equals < 0) {
        ReportScriptError();
        return;
    }
    // Only the text before the first "=" is split as a path, so backslashes in the value do not
    // count as parts: "Wincmd.ini\Left\path=c:\a\b" still has three.
    if (!ParsePath(strArgument.left(equals), 3, 3, path))
        return;
    CheckWrite(Profile->WriteValueAsItIs(path.section, path.key, GetLineValue(strArgument),
                                         path.wincmdFile ? vars.Wincmd : vars.Wcxftp));
}

// Renames the key by writing its value under the new name and deleting the old one; UnComment is
// the same with the names swapped.
void cScriptParser::CommentScriptKey(const QString& strArgument, const Variables& vars, bool blnCommentOut)
{
    ScriptPath path;
    if (!ParsePath(strArgument, 3, 3, path))
        return;
    const QString& file = path.wincmdFile ? vars.Wincmd : vars.Wcxftp;
    const QString from = blnCommentOut ? path.key : CommentString + path.key;
    const QString to = blnCommentOut ? CommentString + path.key : path.key;
    // The special default tells a missing key from one with an empty value. A missing key is
    // passed over without an error, while an empty one is renamed like any other.
    const QString value = Profile->ReadValue(path.section, from, DataNotFoundString, file, cProfile::WholeSectionRoom);
    if (IsDataNotFound(value))
        return;
    const platform::Result<> written = Profile->WriteValue(path.section, to, value, file);
    CheckWrite(written);
    // Deletes only after the write succeeded, so a failed write leaves the key under its former
    // name.
    if (written)
        CheckWrite(Profile->DeleteValue(path.section, from, file));
}

void cScriptParser::DeleteScriptKey(const QString& strArgument, const Variables& vars)
{
    ScriptPath path;
    if (!ParsePath(strArgument, 2, 3, path))
        return;
    const QString& file = path.wincmdFile ? vars.Wincmd : vars.Wcxftp;
    // Two parts name a whole section, which goes with all its keys; three name a single key.
    CheckWrite(path.parts == 2 ? Profile->DeleteSection(path.section, file)
                               : Profile->DeleteValue(path.section, path.key, file));
}

void cScriptParser::CopyScript(const QString& strArgument, const Variables& vars, bool blnImport)
{
    ScriptPath path;
    if (!ParsePath(strArgument, 2, 3, path))
        return;
    // The script's own file is the target of an Import and the source of an Export. "Import
    // Wincmd.ini\Colors" copies that section from ImportWincmd to Wincmd; with Export it goes from
    // Wincmd to ExportWincmd.
    const QString& own = path.wincmdFile ? vars.Wincmd : vars.Wcxftp;
    const QString& other = blnImport ? (path.wincmdFile ? vars.ImportWincmd : vars.ImportWcxftp)
                                     : (path.wincmdFile ? vars.ExportWincmd : vars.ExportWcxftp);
    const QString& source = blnImport ? other : own;
    const QString& target = blnImport ? own : other;
    // A file variable no Dim has set names no file: nothing to copy from or to.
    if (source.isEmpty() || target.isEmpty()) {
        ReportScriptError();
        return;
    }
    // A copy onto itself would only lose the section.
    if (SameText(source, target))
        return;
    if (path.parts == 2)
        ReplaceIniSection(path.section, source, target);
    else
        CopyScriptKey(path.section, path.key, source, target);
}

void cScriptParser::CopyScriptKey(const QString& strSection, const QString& strKey, const QString& strSource,
                                  const QString& strTarget)
{
    // A missing source file counts as an empty value, and that is still written to the target.
    // ReplaceIniSection differs: it leaves the target alone when the source file is missing.
    const QString value = FileExists(strSource)
                              ? Profile->ReadValue(strSection, strKey, QString(), strSource, cProfile::WholeSectionRoom)
                              : QString();
    CheckWrite(Profile->WriteValue(strSection, strKey, value, strTarget));
}

// Reads the whole source section into memory before the target section is deleted, then writes the
// keys in their order. Keys found only in the target are lost, and a source section without keys
// leaves the target without the section. Lines without "=" are not carried over, and of several
// lines with one name, commented or not, only the first is.
void cScriptParser::ReplaceIniSection(const QString& strSection, const QString& strSource, const QString& strTarget)
{
    if (!FileExists(strSource))
        return;
    Profile->ReadSectionKeysNameAndValue(strSection, strSource, cProfile::WholeSectionRoom);
    cIniSection section;
    // The count is the last index.
    for (int i = 0; i <= Profile->SectionKeysNameAndValueCount; ++i)
        section.AddKey(Profile->SectionKeysNameAndValueList(i));

    const platform::Result<> deleted = Profile->DeleteSection(strSection, strTarget);
    CheckWrite(deleted);
    // Without this the new keys would be mixed with those left in the old section.
    if (!deleted)
        return;
    for (const cIniKey& key : section.Keys()) {
        // Name holds the key without the comment prefix, so it is put back here; otherwise
        // commented keys would become active in the target.
        const platform::Result<> written = Profile->WriteValue(
            strSection, key.Commented ? CommentString + key.Name : key.Name, key.Value, strTarget);
        // Stops at the first failure, so one failing file gives one message instead of one for
        // each key. Keys written before it stay.
        if (!written) {
            ReportScriptError(written.error());
            return;
        }
    }
}

// Hands over the settings files of the block's own variables first, then the script's parameters,
// split into separate arguments.
cScriptParser::Flow cScriptParser::RunCommander(const QString& strParameters, const Variables& vars)
{
    QStringList arguments{QStringLiteral("/i=") + vars.Wincmd};
    if (!vars.Wcxftp.isEmpty())
        arguments << QStringLiteral("/f=") + vars.Wcxftp;
    arguments << platform::process::splitArguments(strParameters);

    // A host folder the script itself chose: the user sees what would start.
    if (!SameText(CurrentCommanderPath, m_CommanderPathAtStart)) {
        const QString program = CurrentCommanderPath + QLatin1String("\\Totalcmd.exe\n") +
                                arguments.join(QLatin1Char('\n'));
        const QString question = GetResourceString(ScriptHostFolderQuestionId).replace(QLatin1String("%s"), program);
        // Without a Yes the start is skipped, but the script goes on with its next statement.
        if (platform::ui::msgBox(question, platform::ui::Buttons::YesNo, platform::ui::MessageIcon::Question) !=
            platform::ui::Answer::Yes)
            return Flow::Next;
    }
    if (Actions().startCommander)
        Actions().startCommander(arguments, 250);
    else
        StartCommander(arguments, 250);
    return Flow::Next;
}

} // namespace tamrel
