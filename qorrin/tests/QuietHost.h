#pragma once

#include "qorrin/mMenuDocument.h"

namespace qorrin {

// A document's host with no window: tests, benchmarks and fuzz targets drive
// the document directly.
class QuietHost : public MenuDocumentHost {
public:
    void NodeClick(const platform::ui::Node&) override {}
    void SetDocumentChanged(bool, const QString&) override {}
    void BeginProgress(const QString&, int) override {}
    void StepProgress() override {}
    void EndProgress() override {}
    bool CheckHostRestriction(const QString&) override { return false; }
    void MarkUsedShortcutKeys() override {}
    void ReadStartMenuHotkeyRefs(const QString&) override {}
    void AddRecentFile(const QString&) override {}
};

} // namespace qorrin
