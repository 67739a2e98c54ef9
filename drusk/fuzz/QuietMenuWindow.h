#pragma once

// A menu document's icon keys and a window that shows nothing: what Drusk's
// fuzz targets and benchmarks drive a document with.

#include "drusk/IconKeySource.h"
#include "drusk/MenuWindow.h"

#include <functional>

namespace drusk::fuzzing {

class Icons : public drusk::IconKeySource {
public:
    QString GetIconKey(const QString&, bool blnTicked) const override
    {
        return blnTicked ? drusk::CheckedIconKey : drusk::UnCheckedIconKey;
    }
};

// Reads the file again only where `reopen` is given.
class QuietWindow : public drusk::MenuWindow {
public:
    void ProgressStart(const QString&, int) override {}
    void ProgressIncrease() override {}
    void ProgressFinish() override {}
    void TreeNodeClick(const platform::ui::Node&) override {}
    void UpdateCommandCountStatus() override {}
    void ShowAllCategory() override {}
    void SetSaveButtonImage() override {}
    void SetStartMenuChecked(bool) override {}
    void SetHelpBreakChecked(bool) override {}
    void NewDocument() override {}
    void FillCategoryList() override {}
    void AddRecentFile(const QString&) override {}
    void ReopenFile(const QString& strFile) override
    {
        if (reopen)
            reopen(strFile);
    }
    std::function<void(const QString&)> reopen;
};

} // namespace drusk::fuzzing
