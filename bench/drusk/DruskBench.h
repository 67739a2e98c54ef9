#pragma once

// What Drusk's benchmarks share: a document's icon keys and a window that
// shows nothing, and writing their input files.

#include <QByteArray>
#include <QFile>
#include <QString>

#include "drusk/IconKeySource.h"
#include "drusk/MenuWindow.h"
#include "platform/ui/treeview.h"

namespace drusk::bench {

class Icons : public drusk::IconKeySource {
public:
    QString GetIconKey(const QString&, bool blnTicked) const override
    {
        return blnTicked ? drusk::CheckedIconKey : drusk::UnCheckedIconKey;
    }
};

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
};

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the benchmark file");
}

} // namespace drusk::bench
