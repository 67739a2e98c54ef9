/*
 * Describes the running program as a desktop association and passes it to the platform layer to be
 * made or removed. ProgramAssociation builds the description; AssociateOnDesktop and
 * DissociateFromDesktop act on it and report through WithNote.
 */
#include "common/mDesktopAssociation.h"

#include "common/ProgramServices.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "platform/icons/iconfile.h"

#include <QImage>
#include <QWidget>

namespace {

// The size of the picture written beside the desktop entry.
constexpr int kPictureSize = 48;

// Both an error and a non-empty note come back as failures, so a failure here does not prove that
// nothing was done. Only an empty note counts as success.
platform::Result<> WithNote(const platform::Result<QString>& done)
{
    if (!done)
        return platform::Result<>::failure(done.error());
    if (!done->isEmpty())
        return platform::Result<>::failure(*done);
    return {};
}

// A picture of the suite's icon library beside the program, else the main
// window's icon; null when there is neither.
QImage ProgramPicture(int picture)
{
    platform::IconFile library;
    // A library that does not open, or an image that is missing or null, is no error: the window's
    // icon is tried next.
    if (library.open(ProgramFolder + QStringLiteral("Orvane TC Editors.icl")).has_value()) {
        const platform::Result<QImage> image = library.image(picture, QSize(kPictureSize, kPictureSize));
        if (image && !image->isNull())
            return *image;
    }
    // There may be no linked program or no main window yet, so both are checked before the icon is
    // asked for.
    if (QWidget* main = LinkedProgram ? LinkedProgram->MainWindow() : nullptr; main && !main->windowIcon().isNull())
        return main->windowIcon().pixmap(kPictureSize, kPictureSize).toImage();
    return {};
}

} // namespace

platform::desktop::Association ProgramAssociation(const QString& id, int nameId, int picture,
                                                  std::vector<platform::desktop::FileType> types)
{
    platform::desktop::Association a;
    a.id = id;
    a.name = GetResourceString(nameId);
    a.arguments = {QStringLiteral("%f")};
    // Captures only the number; the picture is loaded when the icon is asked for.
    a.icon = [picture] { return ProgramPicture(picture); };
    a.types = std::move(types);
    return a;
}

platform::Result<> AssociateOnDesktop(const platform::desktop::Association& association, bool blnForce)
{
    if (!blnForce && platform::desktop::isAssociated(association))
        return {};
    return WithNote(platform::desktop::associate(association));
}

platform::Result<> DissociateFromDesktop(const platform::desktop::Association& association)
{
    return WithNote(platform::desktop::dissociate(association));
}
