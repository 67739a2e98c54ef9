#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "common/mHostRestart.h"
#include "platform/core/result.h"

namespace tamrel {

// What a script does to the world outside the host files: waits, closing and
// starting the host, the beep. The real ones are common's; tests replace them.
struct ScriptHostActions {
    std::function<void(double)> delay;
    std::function<CloseCommanderResult(double)> closeCommander;
    std::function<StartCommanderResult(const QStringList&, double)> startCommander;
};
// Installs actions (an empty member keeps the real one) and returns the
// previous set.
ScriptHostActions SetScriptHostActions(ScriptHostActions actions);

// Reads one script file (".quib": named blocks of statements that change keys
// of the host's settings files) and runs one of its blocks. One object per run.
class cScriptParser {
public:
    // Runs block strScriptName of the file, or its first block when the name
    // is empty. strC "c" (any case) keeps the program open afterwards.
    void RunScript(const QString& strFileName, const QString& strScriptName, const QString& strC);

    // True after a run when the caller is to end the program now: false only
    // when the file was missing or the keep switch was given.
    bool ScriptExecuted = false;

    // The most block runs of one RunScript, Calls included.
    static constexpr int MaximumBlockRuns = 1024;

private:
    // The six file variables of a script's own; CommanderPath is program-wide.
    struct Variables {
        QString Wincmd, Wcxftp, ImportWincmd, ImportWcxftp, ExportWincmd, ExportWcxftp;
    };
    // Ends the block's run when false (End, a No, a header, a cancelled close).
    enum class Flow { Next, EndBlock, EndRun };

    void ExecuteScript(const QString& strName);
    Flow ExecuteLine(const QString& strLine, Variables& vars);
    void ReportScriptError(const QString& strReason = QString());
    bool IsValidBlockName(const QString& strName);
    void SetScriptVariable(const QString& strText, Variables& vars);
    void CheckWrite(const platform::Result<>& result);

    // A host-file path split into its parts: the file variable it names, and
    // the section (placeholder resolved) and key, unescaped. False after
    // reporting a script error.
    struct ScriptPath {
        bool wincmdFile = true;
        QString section;
        QString key;
        int parts = 0;
    };
    bool ParsePath(const QString& strPath, int lngMinParts, int lngMaxParts, ScriptPath& path);

    void SetScriptValue(const QString& strArgument, const Variables& vars);
    void CommentScriptKey(const QString& strArgument, const Variables& vars, bool blnCommentOut);
    void DeleteScriptKey(const QString& strArgument, const Variables& vars);
    void CopyScript(const QString& strArgument, const Variables& vars, bool blnImport);
    void CopyScriptKey(const QString& strSection, const QString& strKey, const QString& strSource,
                       const QString& strTarget);
    void ReplaceIniSection(const QString& strSection, const QString& strSource, const QString& strTarget);
    Flow RunCommander(const QString& strParameters, const Variables& vars);

    QStringList m_Lines;
    int m_BlockRuns = 0;
    bool m_RunEnded = false;
    QString m_FileName;
    int m_CurrentLine = 0;
    QString m_CurrentText;
    Variables m_Start;
    QString m_CommanderPathAtStart;
};

// Trims blanks and tab characters at both ends of a script line.
QString TrimScriptLine(const QString& strLine);

} // namespace tamrel
