#pragma once

#include <QString>

// Built-in English texts of the routines every editor shares (the section
// writer's question, file-kind refusals and the like). A program's own table
// wins for an id it holds; these ids are not used by any program's table, so
// one language file translates them for the whole suite.
QString CommonDefaultString(int lngID);
