#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "platform/core/result.h"

// The two lists of command parameters (placeholders with a description each)
// that Qorrin and Velmot offer: the built-in list, made of language texts
// whose ids the program section's ParamIDs names, and the user's list, kept
// in a list section of the suite settings file with its switch Default.
// Each program passes its sections and its ParamIDs default.
//
// An entry is "-" (a separator) or the parameter, one TAB and the description.

// ParamIDs of Velmot and of Qorrin's start-menu and directory-menu modes.
extern const QString BaseParamIDs;
// ParamIDs of Qorrin's extended-commands mode: the base list and the %A entries.
extern const QString ExtendedParamIDs;

// The lines of the built-in list (the texts of ParamIDs, "-" as itself)
// joined by CR LF.
QString BuildDefaultParameterText(const QString& strProgramSection, const QString& strParamIDsDefault);
// The built-in list as entries; a text without a blank is left out.
QStringList ReadDefaultParameters(const QString& strProgramSection, const QString& strParamIDsDefault);
// The user's list as entries, from key 1 up to the first missing number.
QStringList ReadUserParameters(const QString& strListSection);

// Whether the list section's Default puts the built-in list in force: true
// unless it reads as the number 0 (absent: "1").
bool BuiltInParametersInForce(const QString& strListSection);
// The list in force, as the main windows' parameter menu shows it: the
// built-in one, or the user's and, when that is empty, the built-in one.
QStringList ReadParametersInForce(const QString& strListSection, const QString& strProgramSection,
                                  const QString& strParamIDsDefault);

// One row of the user's list as the parameter dialog holds it.
struct ParameterRow {
    QString Parameter; // "-" for a separator
    QString Description;
};

// Stores the user's list: the section replaced by Default=0 and the rows
// as keys 1 to n (a parameter holding a blank gets its description in key
// "nd"). The first failing write comes back; nothing is flushed here.
[[nodiscard]] platform::Result<> WriteUserParameters(const QString& strListSection,
                                                     const std::vector<ParameterRow>& rows);
