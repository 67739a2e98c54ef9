#pragma once

#include <QDialog>
#include <QString>

#include "platform/core/result.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The favourites: named shortcuts to keys of the data file, kept in section
// Favorites of the suite settings file as keys "1", "2", ... (the list ends
// at the first missing number). A favourite is its definition (file,
// FavoriteSeparator, section, FavoriteSeparator, key name), the separator and
// its name; a value beginning with "-" is a separator row.
namespace tamrel {

inline const QString FavoritesSection = QStringLiteral("Favorites");
// The menu's table holds 100; the user may store at most 99 (text 207).
inline constexpr int MaxFavoriteEntries = 100;
inline constexpr int MaxFavorites = 99;

// One loaded favourite.
struct FavoriteEntry {
    QString Caption;  // the menu text; a separator's text after its "-"
    QString Data;     // the definition, "-" for a separator
    int Icon = 0;     // 9 a separator, the key's value picture, 0 key not found
};

// The name with every FavoriteSeparator (case ignored) replaced by a blank,
// so that a reader finds the name after the last separator.
QString CleanFavoriteName(const QString& strName);

// Converts the old list (section FavoritesList) into Favorites, once: "sp..."
// lines become separators, the others definitions. The old section is
// deleted only when every new key reached the disk; a failure naming the file
// comes back and the old list stays for the next start.
[[nodiscard]] platform::Result<> ConvertOldFavorites();

// "Add Favorite": the name of a new favourite. OK writes the entry as key
// mlngFavoritesCount + 1 of Favorites.
class frmFavoriteAdd : public QDialog {
    Q_OBJECT
public:
    explicit frmFavoriteAdd(QWidget* owner = nullptr);
    ~frmFavoriteAdd() override;

    // Set by the caller before showing it.
    QString mstrFavoriteDefaultName;
    QString mstrFavoriteData;
    int mlngFavoritesCount = 0;
    // False after an OK that stored the entry.
    bool mblnCancelled = true;

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void Form_Load();
    void Text1_Change();
    void cmdOK_Click();
    void cmdCancel_Click();
    void reject() override;
};

} // namespace tamrel
