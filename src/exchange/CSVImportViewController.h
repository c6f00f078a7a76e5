#pragma once

#include "engine/exchange/CSVImportView.h"
#include "engine/exchange/ColumnMappingRecognizer.h"
#include "engine/exchange/DataMappingType.h"
#include "ui/LumoFlatButton.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class CSVImporter;
class CsvImportTableModel;
class PopupButtonHeaderCell;
class QComboBox;
class QLabel;
class QMenu;
class QTableView;
class QWidget;

// A tag that says whether a required field is mapped: green with a white title when it is (on),
// grey when it is not (off). It takes no clicks.
class RequiredFieldTagButton : public LumoFlatButton
{
    Q_OBJECT
public:
    explicit RequiredFieldTagButton(const QString &title, QWidget *parent = nullptr);
};

// The import window: the file's rows in a table with an include column, a mapping menu on every
// column header, invalid cells tinted, three tags for the required fields, the count of invalid
// cells, the delimiter and merge choices and the Import button, enabled once every required
// field is mapped and no included cell is invalid.
class CSVImportViewController : public QObject, public CSVImportView
{
    Q_OBJECT
public:
    // The table shows this many rows at most; the rest are counted below it and imported all
    // the same.
    static constexpr int shownRowLimit = 100000;
    static constexpr int includeColumnWidth = 24;
    // A column is at least columnWidth wide and at most maximumColumnWidth; in between, as wide
    // as its title and the cells of the first widthSampleRows rows need.
    static constexpr int columnWidth = 110;
    static constexpr int maximumColumnWidth = 320;
    static constexpr int widthSampleRows = 50;
    // A cell shows at most this many characters (the rest is imported all the same).
    static constexpr int shownCellLength = 500;

    CSVImportViewController();
    ~CSVImportViewController() override;

    QPointer<CSVImporter> importer;
    std::function<void()> onClose;

    QWidget *window();
    void showWindow() override;
    void closeWindow() override;

    void reloadColumns() override;
    void updateState() override;

    QObject *viewObject() override { return this; }
    QObject *windowObject() override;
    bool isWindowVisible() override;
    void release() override;
    // The mapping menu of table column k, and the choice of a type in it.
    void showMappingMenu(int k);
    void onMappingTypeSelected(DataMappingType type);
    void startImport();
    void setMapping(DataMappingType type, int k);
    void revalidateColumn(int k);
    void updateRowState(int r);
    bool markReversedRows();
    QSet<int> validateColumn(int k);
    QSet<int> validateRow(int r);
    QList<int> beginColumns() const;
    QList<int> endColumns() const;
    // The include checkbox of row r was set to `included`.
    void checkboxCellDidClick(int r, bool included);

    int delimiterIndex() const { return m_delimiterIndex; }
    void setDelimiterIndex(int index);
    int mergeOptionSelectedIndex() const { return _mergeOptionSelectedIndex; }
    void setMergeOptionSelectedIndex(int index);

    const QList<DataMappingType> &mapping() const { return _mapping; }
    const std::map<int, QSet<int>> &invalidCells() const { return _invalidCells; }
    const QSet<int> &disabledRows() const { return _disabledRows; }
    int invalidCount() const;
    bool isInvalid(int column, int row) const;
    // The rows holding an invalid cell, ascending.
    QList<int> invalidRows() const;
    // Excludes every row that holds an invalid cell, shown or not.
    void excludeInvalidRows();
    // Scrolls to the next shown row with an invalid cell after the last one shown this way
    // (from the top again after the last); the row, or none.
    std::optional<int> showNextInvalidRow();

    // The window's parts, for tests and the gallery.
    QTableView *tableView() const { return _tableView; }
    QMenu *mappingMenu() const { return _mappingMenu; }
    LumoFlatButton *importButton() const { return _importButton; }
    LumoFlatButton *beginTagButton() const { return _beginTagButton; }
    LumoFlatButton *endDurationTagButton() const { return _endDurationTagButton; }
    LumoFlatButton *taskTagButton() const { return _taskTagButton; }
    QWidget *errorContainer() const { return _errorContainer; }
    QLabel *errorLabel() const { return _errorLabel; }
    QLabel *moreRowsLabel() const { return _moreRowsLabel; }
    QLabel *multiLineLabel() const { return _multiLineLabel; }
    QLabel *invalidRowsLabel() const { return _invalidRowsLabel; }
    LumoFlatButton *nextInvalidButton() const { return _nextInvalidButton; }
    LumoFlatButton *excludeInvalidButton() const { return _excludeInvalidButton; }
    QComboBox *delimiterPopup() const { return _delimiterPopup; }
    QComboBox *mergePopup() const { return _mergePopup; }

    static const QList<QChar> &delimiterValues();
    // "Lines 4–6 of the file" for a record that takes several lines, else empty.
    QString lineSpanText(int r) const;

private:
    void loadWindow();
    void reloadTable();
    void updateMoreRowsLabel();

    std::unique_ptr<QWidget> m_window;
    QList<DataMappingType> _mapping;
    std::optional<int> _popedupColumn;
    std::map<int, QSet<int>> _invalidCells;
    QSet<int> _disabledRows;
    ColumnMappingRecognizer _mappingRecognizer;
    int _mergeOptionSelectedIndex = 0;
    int m_delimiterIndex = 0;

    QTableView *_tableView = nullptr;
    CsvImportTableModel *m_model = nullptr;
    PopupButtonHeaderCell *m_header = nullptr;
    QMenu *_mappingMenu = nullptr;
    LumoFlatButton *_importButton = nullptr;
    LumoFlatButton *_cancelButton = nullptr;
    RequiredFieldTagButton *_beginTagButton = nullptr;
    RequiredFieldTagButton *_endDurationTagButton = nullptr;
    RequiredFieldTagButton *_taskTagButton = nullptr;
    QWidget *_errorContainer = nullptr;
    QLabel *_errorLabel = nullptr;
    QLabel *_moreRowsLabel = nullptr;
    QLabel *_multiLineLabel = nullptr;
    QLabel *_invalidRowsLabel = nullptr;
    LumoFlatButton *_nextInvalidButton = nullptr;
    LumoFlatButton *_excludeInvalidButton = nullptr;
    int m_lastShownInvalid = -1;
    QComboBox *_delimiterPopup = nullptr;
    QComboBox *_mergePopup = nullptr;
    bool m_importing = false;
};
