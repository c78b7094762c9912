#pragma once

#include "model/catalogs.h"

#include <QObject>
#include <QUrl>

#include <functional>

class QAbstractItemModel;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QTreeView;
class QWidget;
class TCatalogModelBase;

// The settings dialog's species, location and key-field pages: each edits its program-wide
// catalogue in place, loads it from and saves it to a list file, and keeps the list's
// modified flag.
class TSetupListPages : public QObject
{
    Q_OBJECT
public:
    explicit TSetupListPages(QWidget *dialog);
    ~TSetupListPages() override;

    void buildSpeciesPage(QWidget *page);
    void buildLocationPage(QWidget *page);
    void buildKeyfieldPage(QWidget *page);

    QTreeView *VST_Species = nullptr;
    QTreeView *VST_Locations = nullptr;
    QTreeView *VST_Keyfields = nullptr;
    QLineEdit *E_SpeciesListFilename = nullptr;
    QLineEdit *E_LocationListFilename = nullptr;
    QLineEdit *E_KeyFieldListFilename = nullptr;
    QLabel *L_SpeciesCount = nullptr;
    QLabel *L_LocationCount = nullptr;
    // Shown while the list file the settings name is not there.
    QLabel *L_SpeciesFileNote = nullptr;
    QLabel *L_LocationFileNote = nullptr;
    QLabel *L_KeyFieldFileNote = nullptr;
    QToolButton *SB_GMaps = nullptr;

    // The trees from the catalogues and the file names from the settings.
    void fill();
    // Apply: the species catalogue keeps the order shown.
    void applyOrder();
    // Close: for each changed list, "... not saved! Save now?"; false keeps the dialog.
    bool askToSaveLists();

    // The commands of the pages' menus and buttons.
    void insertSpecies();
    void insertLocation();
    void insertKeyfield();
    void keyfieldProperties();
    // Deletes the selected entries of the tree after asking.
    void deleteSelected(QTreeView *tree);
    void loadSpeciesList();
    void loadLocationList();
    void loadKeyfieldList();
    bool saveSpeciesList();
    bool saveLocationList();
    bool saveKeyfieldList();
    void openLocationMap();

    // The key-field editor; tests answer it (true: confirmed, name and type set).
    std::function<bool(QString *name, int *type)> EditKeyfield;
    // Opens an address in the browser; tests watch it.
    std::function<void(const QUrl &url)> OpenUrl;

    // The route planner's address for a location: its latitude and longitude, with "." as
    // decimal separator, joined by ",".
    static QUrl LocationMapUrl(const TLocation &location);

signals:
    void changed();
    void applyDisabled();

private:
    QWidget *m_dialog;
    TCatalogModelBase *m_species = nullptr;
    TCatalogModelBase *m_locations = nullptr;
    TCatalogModelBase *m_keyfields = nullptr;
    void updateCounts();
    void updateFileNotes();
    // After a successful save: a list file becomes the list of the settings.
    void listSaved(const QString &path, QString *setting, QLineEdit *field);
    bool loadList(const QString &caption, const QString &filter, QLineEdit *field,
                  int (*loader)(const QString &, QString *), QString *setting,
                  TCatalogModelBase *model, const QString &errorText);
    QString askSavePath(const QString &caption, const QString &filter, const QLineEdit *field,
                        const QString &defaultName);
};
