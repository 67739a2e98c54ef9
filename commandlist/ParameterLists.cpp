/*
 * Builds the two parameter lists from the suite settings file and writes the user's list back. The
 * built-in list runs from ids to language texts to lines to entries; the user's list is read key
 * by key until a number is missing. ReadParametersInForce chooses between them by the switch
 * Default, which WriteUserParameters sets to 0 so that the list it stores takes effect. The reader
 * and the writer share one key layout and have to change together.
 */
#include "commandlist/ParameterLists.h"

#include <cmath>

#include "common/NumberText.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"

namespace {

constexpr int kBuffer = 4096;
const QString kCrLf = QStringLiteral("\r\n");
const QString kSeparator = QStringLiteral("-");

QString Read(const QString& section, const QString& key, const QString& fallback)
{
    return ProgramProfile().ReadValue(section, key, fallback, SuiteSettingsFile, kBuffer);
}

bool IsSeparator(const QString& text)
{
    return text.compare(kSeparator, Qt::CaseInsensitive) == 0;
}

// The id an element of ParamIDs stands for: its leading number rounded (half
// to even, as the host's conversion does); no number reads as 0.
int ElementId(const QString& element)
{
    // An element such as "3601" gives 3601. Text without a number, and a number that has no whole
    // value, both end up as id 0.
    const double n = LeadingNumber(element).value_or(0.0);
    return WholeNumber(n).value_or(0);
}

} // namespace

const QString BaseParamIDs = QStringLiteral(
    "3601,3608,-,3602,3603,3626,3628,3634,3636,3604,3605,3606,3607,-,3638,3639,-,3633,3644,3645,-,"
    "3610,3611,3627,3629,3635,3637,3612,3613,3614,3615,-,3618,3640,3641,3619,-,3621,3642,3643,3622,-,"
    "3624,3625");
// This has to stay below BaseParamIDs: objects of one source file are initialised in the order
// they are defined, and the text is copied from it here.
const QString ExtendedParamIDs = BaseParamIDs + QStringLiteral(",-,3630,3631,3632");

QString BuildDefaultParameterText(const QString& strProgramSection, const QString& strParamIDsDefault)
{
    const QString ids = Read(strProgramSection, QStringLiteral("ParamIDs"), strParamIDsDefault);
    QStringList lines;
    // split() keeps empty parts, so a doubled comma in ParamIDs adds a line with the text of id 0.
    for (const QString& element : ids.split(QLatin1Char(',')))
        lines << (element == kSeparator ? kSeparator : GetResourceString(ElementId(element)));
    return lines.join(kCrLf);
}

QStringList ReadDefaultParameters(const QString& strProgramSection, const QString& strParamIDsDefault)
{
    QStringList entries;
    for (const QString& line : BuildDefaultParameterText(strProgramSection, strParamIDsDefault).split(kCrLf)) {
        if (line == kSeparator) {
            entries << kSeparator;
            continue;
        }
        // The first blank divides parameter and description: "%N file name" becomes "%N", a TAB
        // and "file name". Later blanks stay in the description.
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        if (blank < 0)
            continue;
        entries << line.left(blank).trimmed() + QLatin1Char('\t') + line.mid(blank + 1).trimmed();
    }
    return entries;
}

QStringList ReadUserParameters(const QString& strListSection)
{
    QStringList entries;
    for (int n = 1;; ++n) {
        const QString number = QString::number(n);
        // DataNotFoundString tells a missing key from an empty one. If key "5d" exists, the whole
        // value of key "5" is the parameter, blanks included.
        QString description = Read(strListSection, number + QLatin1Char('d'), DataNotFoundString);
        const bool separateDescription = !IsDataNotFound(description);
        if (separateDescription && description.isEmpty())
            description = QStringLiteral(" ");
        // The numbers must run without a gap: with keys 1, 2 and 4 the list ends after 2, and a
        // description key without its number adds nothing.
        const QString value = Read(strListSection, number, DataNotFoundString);
        if (IsDataNotFound(value))
            break;
        if (IsSeparator(value)) {
            entries << kSeparator;
        } else if (separateDescription) {
            entries << value + QLatin1Char('\t') + description;
        } else {
            // Without a description key the value holds both parts, so "5=%P source" gives "%P", a
            // TAB and "source". A value without a blank gets an empty description.
            const qsizetype blank = value.indexOf(QLatin1Char(' '));
            if (blank < 0)
                entries << value + QLatin1Char('\t');
            else
                entries << value.left(blank) + QLatin1Char('\t') + value.mid(blank + 1);
        }
    }
    return entries;
}

bool BuiltInParametersInForce(const QString& strListSection)
{
    // Text that is no number counts as on, just as a value like 0.5 does.
    const std::optional<double> n = LeadingNumber(Read(strListSection, QStringLiteral("Default"), QStringLiteral("1")));
    return !n || *n != 0;
}

QStringList ReadParametersInForce(const QString& strListSection, const QString& strProgramSection,
                                  const QString& strParamIDsDefault)
{
    if (!BuiltInParametersInForce(strListSection)) {
        // The user's list is empty when its key 1 is missing, whatever other keys the section has.
        const QStringList user = ReadUserParameters(strListSection);
        if (!user.isEmpty())
            return user;
    }
    return ReadDefaultParameters(strProgramSection, strParamIDsDefault);
}

platform::Result<> WriteUserParameters(const QString& strListSection, const std::vector<ParameterRow>& rows)
{
    cProfile& profile = ProgramProfile();
    platform::FirstFailure outcome;
    const auto keep = [&outcome](const platform::Result<>& r) { outcome.keep(r); };
    // The section goes first, because keys left from a longer list would be read as rows: after 5
    // old rows and 3 new ones, keys 4 and 5 would still follow on.
    keep(profile.DeleteSection(strListSection, SuiteSettingsFile));
    keep(profile.WriteValue(strListSection, QStringLiteral("Default"), QStringLiteral("0"), SuiteSettingsFile));
    int i = 0;
    for (const ParameterRow& row : rows) {
        const QString key = QString::number(++i);
        if (IsSeparator(row.Parameter)) {
            keep(profile.WriteValue(strListSection, key, kSeparator, SuiteSettingsFile));
        } else if (!row.Parameter.contains(QLatin1Char(' '))) {
            // One key is enough here, since the reader splits at the first blank. A parameter with
            // a blank of its own would be cut there, so it needs the separate description key.
            keep(profile.WriteValue(strListSection, key, row.Parameter + QLatin1Char(' ') + row.Description,
                                    SuiteSettingsFile));
        } else {
            keep(profile.WriteValue(strListSection, key, row.Parameter, SuiteSettingsFile));
            keep(profile.WriteValue(strListSection, key + QLatin1Char('d'), row.Description, SuiteSettingsFile));
        }
    }
    // A failed write does not stop the later ones, so the stored list can be partly written when a
    // failure is returned.
    return outcome.result();
}
