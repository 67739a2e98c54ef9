#pragma once

// What Tamrel's fuzz targets share: the offscreen application they run in,
// every message answered OK, and a main window that shows nothing.

#include "common/globals.h"
#include "tamrel/mDataFile.h"
#include "testsupport/fuzz.h"

#include <QApplication>

namespace tamrel::fuzz {

class QuietWindow : public DataFileWindow {
public:
    void ProgressStart(const QString&, int) override {}
    void ProgressIncrease() override {}
    void ProgressFinish() override {}
    void BuildCategoryTree() override {}
    void ResetUndoRedo() override {}
    void ClearDataFileModified() override {}
};

// Once per process.
inline void StartApplication(const char* name)
{
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    static orvane::fuzz::AgreeingResponder responder;
    platform::ui::setResponder(&responder);
    DataNotFoundString = QStringLiteral("QzXwTr004217mnbvcx");
}

} // namespace tamrel::fuzz
