/*
 * Fills a map of text numbers with the captions and parameter help that the dialog tests look for.
 * The numbers are the link to the dialogs: 1291, for instance, is the tag that frmEditParam puts
 * on its parameter label.
 */
#pragma once

#include <QMap>
#include <QString>

namespace orvane::test {

// The program's built-in texts of the parameter lists and their dialogs, as
// Velmot's table holds them (a few of the placeholder texts).
inline void AddParameterTexts(QMap<int, QString>& texts)
{
    const std::pair<int, const char*> rows[] = {
        {124, "Add Se&parator"},
        {129, "Move &Up"},
        {130, "Move Dow&n"},
        {132, "&Delete"},
        {133, "&Rename"},
        {252, "Find &Next"},
        {263, "&Find:"},
        {315, "Choose Command"},
        {1008, "OK"},
        {1009, "Cancel"},
        {1280, "Edit Parameters List"},
        {1281, "&Add"},
        {1284, "De&fault"},
        {1285, "Parameters List"},
        {1286, "Parameter"},
        {1287, "Description"},
        {1289, "Edit Parameter"},
        {1290, "Add New Parameter"},
        {1291, "&Parameter:"},
        {1292, "&Description:"},
        {3601, "?  as the first parameter: invokes dialog to enter parameters"},
        {3602, "%P  inserts actual source path"},
        {3603, "%N  inserts file name under the cursor"},
        {3608, "%%  inserts the percent-sign"},
        {3630, "%A  inserts the rest of the entered command line"},
        {3631, "%A0  same as %A, used when the parameter must be followed by a digit"},
        {3632, "%A1  to %A9 inserts the first until the ninth parameter"},
    };
    // An insert replaces a text already held under the same number and leaves other numbers alone,
    // so a fixture may add its own texts before this call. The percent signs are plain characters
    // here, as nothing formats the strings.
    for (const auto& [id, text] : rows)
        texts.insert(id, QString::fromUtf8(text));
}

} // namespace orvane::test
