/*
 * Carries Wendry's settings between global variables and the suite's settings file, and applies
 * them, with the section tree, to the window. ReadProgramSettings fills the globals through
 * ReadText and ReadNumber, and SaveProgramSettings hands them to WriteNumber and flushes once at
 * the end. ApplyFormLook turns the shared border, flat look and twips values into widget frames,
 * so the settings must be read before it runs. The checked sections are stored by position in the
 * tree, so BuildSectionsTree has to fill the tree before RestoreCheckedSections or
 * SaveCheckedSections can use it.
 */
#include "wendry/mModule1.h"

#include "common/NumberText.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "platform/ui/treeview.h"
#include "tamrel/shared/mWcxFtpIni.h"
#include "wendry/HistoryList.h"
#include "wendry/cSectionsData.h"

#include <QFrame>
#include <QStringList>

#include <algorithm>

namespace wendry {

int LockedTabForeColor = 255;
int SplitPosition = 4000;
int VerticalPanels = 1;
int MaxItems = 20;
int UseSectionIcon = 1;
int CommandListFullRowSelect = 0;

namespace {

const QString kWendry = QStringLiteral("Wendry");
constexpr int kRoom = 4096;

QString ReadText(const QString& section, const QString& key, const QString& defaultValue)
{
    return ProgramProfile().ReadValue(section, key, defaultValue, SuiteSettingsFile, kRoom);
}

// Empty or no number: the default, so a bad value never becomes 0.
int ReadNumber(const QString& key, int defaultValue)
{
    // The default travels as text, so an absent key and a stored number take the same path through
    // WholeNumber; with default 20, a stored "abc" yields no number and gives 20.
    return WholeNumber(ReadText(kWendry, key, QString::number(defaultValue))).value_or(defaultValue);
}

void WriteNumber(const QString& key, int value)
{
    (void)ProgramProfile().WriteValue(kWendry, key, QString::number(value), SuiteSettingsFile);
}

} // namespace

void ReadProgramSettings()
{
    ReadCommonSettings();
    tamrel::UserDefinedWcxftp = ReadText(QStringLiteral("Common"), QStringLiteral("UserDefinedWcxftp"), DataNotFoundString);
    LockedTabForeColor = ReadNumber(QStringLiteral("LockedTabForeColor"), 255);
    SplitPosition = std::max(ReadNumber(QStringLiteral("SplitPosition"), 4000), TwipsPerPixelX);
    VerticalPanels = ReadNumber(QStringLiteral("VerticalPanels"), 1);
    // A stored 5 becomes 20 and a stored 150 becomes 99, so later code can count on the range.
    MaxItems = std::clamp(ReadNumber(QStringLiteral("MaxItems"), 20), 20, 99);
    UseSectionIcon = ReadNumber(QStringLiteral("UseSectionIcon"), 1);
    CommandListFullRowSelect = ReadNumber(QStringLiteral("CommandListFullRowSelect"), 0);
}

void SaveProgramSettings()
{
    (void)SaveCommonSettings();
    WriteNumber(QStringLiteral("CommandListShowLines"), CommandListShowLines);
    WriteNumber(QStringLiteral("CommandListFullRowSelect"), CommandListFullRowSelect);
    WriteNumber(QStringLiteral("LockedTabForeColor"), LockedTabForeColor);
    WriteNumber(QStringLiteral("MaxItems"), MaxItems);
    WriteNumber(QStringLiteral("UseSectionIcon"), UseSectionIcon);
    (void)ProgramProfile().Flush();
}

void ApplyFormLook(platform::ui::TreeView* tree, QFrame* container, HistoryList* list)
{
    if (tree) {
        tree->setFrameShape(FixedBorders != 0 ? QFrame::StyledPanel : QFrame::NoFrame);
        tree->setFrameShadow(FlatUserInterface != 0 ? QFrame::Plain : QFrame::Sunken);
        // 100 twips in pixels: at 15 twips a pixel this is 6. The inner max keeps a zero from
        // being divided by, the outer one keeps at least one pixel when a pixel is more than 100
        // twips.
        tree->setIndentation(std::max(1, 100 / std::max(1, TwipsPerPixelX)));
    }
    if (list)
        list->SetNewSettings();
    // With FlatUserInterface 0, (0 + 1) % 2 is 1 and the container has a border; with 1 it is 0
    // and there is none. The two settings change places against the tree above.
    if (container) {
        // The container's border follows the flat look, its appearance the border setting.
        container->setFrameShape((FlatUserInterface + 1) % 2 != 0 ? QFrame::StyledPanel : QFrame::NoFrame);
        container->setFrameShadow(FixedBorders != 0 ? QFrame::Sunken : QFrame::Plain);
    }
    SetMainFonts(tree);
}

void SetMainFonts(platform::ui::TreeView* tree)
{
    if (tree)
        ApplyFontToControl(tree, false, 10);
}

void BuildSectionsTree(platform::ui::TreeView& tree, const cSectionsData& sections)
{
    const platform::ui::Node root = tree.add({}, platform::ui::Relation::Last, sections.RootNode(),
                                             GetResourceString(3081), QStringLiteral("root"));
    // The root is added first, so the section at index i becomes node i + 2 and is stored as i +
    // 1. Another order here would give stored selections a different meaning.
    for (int i = 0; i < cSectionsData::SectionsCount; ++i)
        tree.add(root, platform::ui::Relation::Child, sections.SectionsList(i),
                 GetResourceString(sections.CaptionId(i)), sections.ImageKey(i));
    if (root)
        root->setExpanded(true);
}

void RestoreCheckedSections(const QString& strKeyName, platform::ui::TreeView& tree)
{
    // Old check marks go first, so that a second call leaves only the stored selection, or none
    // when the key is absent.
    for (const platform::ui::Node& node : tree.nodes())
        node->setChecked(false);
    const QString stored = ReadText(kWendry, strKeyName, DataNotFoundString);
    if (!IsDataNotFound(stored)) {
        for (const QString& part : stored.split(QLatin1Char(','))) {
            // A part without a number counts as 0, the root.
            const std::optional<double> number = LeadingNumber(part);
            // A stored "3" asks for node 4, the section at index 2. A number that does not fit a
            // whole number gives -1 and so node 0, while the nodes count from 1.
            const int n = number ? WholeNumber(*number).value_or(-1) : 0;
            if (const platform::ui::Node node = tree.node(n + 1))
                node->setChecked(true);
        }
    }
    tree.setSelectedItem(tree.node(1));
}

void SaveCheckedSections(const QString& strKeyName, const platform::ui::TreeView& tree)
{
    // With the root and the second section checked, nodes 1 and 3, the stored text is "0,2".
    QStringList numbers;
    for (int i = 1; i <= tree.count(); ++i)
        if (tree.node(i)->checked())
            numbers << QString::number(i - 1);
    if (numbers.isEmpty())
        return;
    (void)ProgramProfile().WriteValue(kWendry, strKeyName, numbers.join(QLatin1Char(',')), SuiteSettingsFile);
    (void)ProgramProfile().Flush();
}

} // namespace wendry
