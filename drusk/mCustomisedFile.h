#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "platform/ui/treeview.h"

namespace platform::ui {
class ListView;
}

namespace drusk {

class cIncFile;

// The six style texts of the separator rows, as the customiser's boxes hold them.
struct SeparatorStyles {
    QString Line1, Line2L, Line2R, Line3, Line4L, Line4R;
};

// The stored style texts (section Drusk) and their defaults.
struct SeparatorStyleKey {
    const char* key;
    QString SeparatorStyles::*text;
    const char* defaultText;
};
extern const SeparatorStyleKey SeparatorStyleKeys[6];

// What one build of the customised command file reads from the dialog.
struct CustomisedFileSettings {
    enum View { Categorized = 1, Alphabetic = 2, HostOrder = 3 };
    View view = Categorized;
    bool Rows[4] = {false, true, false, false}; // rows 1 to 4
    SeparatorStyles Styles;
    bool AddSubmenuSep = false;
    bool UseMenuCaption = false;
    bool AddCodeToDescription = false;
    // The header of the commands outside the menu (text 1208).
    QString OutOfMenuText = QStringLiteral("OUT OF MAIN MENU");
};

// One entry of the alphabetic view's store.
struct AlphabeticEntry {
    QString MenuDescription;
    QString CommandName;
    QString CommandCode;
    int Row = 0;
};
// Every internal command of the catalogue, by name ignoring case (equal
// names keep the catalogue's order).
std::vector<AlphabeticEntry> MakeAlphabeticStore(const cIncFile& catalogue);

// "&" removed, then the text before the first "\t" (either case).
QString CaptionToDescription(const QString& strText);
QString CloseBracket(const QString& strText);
QString OpenBracket(const QString& strText);
// The brackets every build completes: rows 1 and 3 both, the left parts
// the opening one, the right parts the closing one.
void CompleteBrackets(SeparatorStyles& styles);

// The customised copy of the host's command list that the menu's structure
// groups: two parallel lists, the file lines and the preview lines, built
// from the menu tree, the catalogue and the main window's command list
// (showing every category), none of which it changes.
class cCustomisedLines {
public:
    cCustomisedLines(const cIncFile& catalogue, const platform::ui::ListView& commandList,
                     const platform::ui::Node& root);

    // Empties both lists and builds the view's lines and the closing block.
    // The alphabetic view takes its store from `alphabetic`.
    void Build(const CustomisedFileSettings& settings, const std::vector<AlphabeticEntry>& alphabetic);

    QStringList PreviewLines;
    QStringList FileLines;

    // The file's bytes: each line in the system's code page followed by
    // CR LF. `progress` is told the number of lines encoded after each line;
    // characters the code page lacks become "?" and are named, each once, in
    // *unencodable.
    QByteArray Encode(const std::function<void(int)>& progress = {}, QString* unencodable = nullptr) const;

private:
    void BuildCategorizedLines();
    void AddMenuLines(const platform::ui::Node& first, bool blnTopLevel);
    void AddCommandsOutOfMenu();
    void BuildAlphabeticLines(const std::vector<AlphabeticEntry>& store);
    void BuildHostOrderLines();
    void AddCommandsWithParameters();
    // A category line of the command file in the chosen header style: rows 1
    // and 3 around it, and in the views with a named row its name framed as
    // row 2 frames the view's other names. The file's last category (the
    // closing block of commands with parameters) gets no row 3 after it.
    void AddCategoryHeader(const QString& strLine, bool blnLastCategory = false);

    void AddStyleLine(const QString& strText);
    void AddFramedLine(const QString& strLeft, const QString& strName, const QString& strRight);
    void AddCommandLine(const QString& strName, const QString& strCode, const QString& strDescription,
                        int lngCodeBlanks, bool blnHostOrder = false);
    void AddCopiedLine(const QString& strText);
    // The menu's captions below the root, each without "&" and hotkey part, joined by "\".
    static QString MenuPath(const platform::ui::Node& menu);

    const cIncFile& m_Catalogue;
    const platform::ui::ListView& m_List;
    platform::ui::Node m_Root;
    CustomisedFileSettings m_Settings;
    int m_CommandLines = 0; // command lines added so far
};

} // namespace drusk
