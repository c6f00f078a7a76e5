/*
 * Lets the user map the columns of a CSV file to data types, checks the cells against that mapping
 * and starts the import. The rows stay in the CSVImporter; the controller keeps the type of each
 * file column, the invalid rows per file column and the excluded rows, and the table model reads
 * them on demand. Table column k stands for file column k − 1, as column 0 holds the checkboxes,
 * and methods differ in which number they take. reloadColumns sets the state up; a mapping or
 * checkbox change then alters it, notifies the model and ends in updateState, which decides
 * whether Import is enabled.
 */
#include "exchange/CSVImportViewController.h"

#include "engine/exchange/CSVImporter.h"
#include "ui/ColorManipulation.h"
#include "ui/DarkStyle.h"
#include "ui/ElidingLabel.h"
#include "ui/LumoDarkButton.h"
#include "ui/Palette.h"
#include "ui/PopupButtonHeaderCell.h"
#include "ui/ValidatableTableViewCell.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Closing the window in any way tells the controller.
class ImportWindow : public QWidget
{
public:
    std::function<void()> onClose;
    // False while the window must stay (its file is being read or imported).
    std::function<bool()> mayClose;

protected:
    // A refused close is ignored before onClose is reached, so the controller hears only of closes
    // that take place. Without a mayClose function the window may always close.
    void closeEvent(QCloseEvent *event) override
    {
        if (mayClose && !mayClose()) {
            event->ignore();
            return;
        }
        QWidget::closeEvent(event);
        if (onClose)
            onClose();
    }
};

} // namespace

// The table's rows: column 0 holds the include checkboxes, column k the file's column k − 1.
class CsvImportTableModel : public QAbstractTableModel
{
public:
    // The colour is read once from a temporary cell, because data() runs for every cell drawn.
    explicit CsvImportTableModel(CSVImportViewController &controller)
        : m_controller(controller),
          m_invalidColour(ValidatableTableViewCell().invalidBackgroundColor())
    { }

    // Nothing stands between the two calls because the data lives in the importer and the
    // controller and has already changed; the reset makes the view ask for all counts and cells
    // again.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }
    void columnChanged(int k) { emit dataChanged(index(0, k), index(rowCount() - 1, k)); }
    void rowChanged(int r) { emit dataChanged(index(r, 0), index(r, columnCount() - 1)); }
    void allChanged()
    {
        // An empty table has no last cell, and index(-1, …) would give an invalid index.
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
    void headerChanged() { emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        CSVImporter *importer = m_controller.importer.data();
        if (parent.isValid() || !importer)
            return 0;
        // Only the display is limited. Rows past shownRowLimit are still validated and imported,
        // and updateMoreRowsLabel tells the user about them.
        return int(
                std::min<size_t>(importer->rows().size(), CSVImportViewController::shownRowLimit));
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        if (parent.isValid() || !m_controller.importer)
            return 0;
        // The count follows the mapping, not the single row: a row with fewer fields shows empty
        // cells, since value() gives an empty string past its end, and surplus fields have no
        // column.
        return 1 + int(m_controller.mapping().size());
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (index.column() == 0)
            return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
        return Qt::ItemIsEnabled;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        CSVImporter *importer = m_controller.importer.data();
        if (!importer || !index.isValid())
            return {};
        const int r = index.row();
        const int k = index.column();
        const bool excluded = m_controller.disabledRows().contains(r);
        // The checkbox column answers for the check state alone; a checked box means that the row
        // is imported.
        if (k == 0)
            return role == Qt::CheckStateRole ? QVariant(excluded ? Qt::Unchecked : Qt::Checked)
                                              : QVariant();
        switch (role) {
        case Qt::DisplayRole: {
            // A long cell is cut before it is laid out: drawing a whole megabyte of text in a
            // cell 110 pixels wide would stall the window for nothing. On one line: a tab was
            // drawn as a wide gap, and the cell stopped at a line break (U+2028 too).
            const QString text = importer->rows()[size_t(r)].value(k - 1);
            if (text.size() <= CSVImportViewController::shownCellLength)
                return ElidingLabel::singleLine(text);
            return ElidingLabel::singleLine(text.left(CSVImportViewController::shownCellLength))
                    + QChar(0x2026);
        }
        case Qt::ToolTipRole:
            return m_controller.lineSpanText(r);
        case Qt::BackgroundRole:
            return m_controller.isInvalid(k - 1, r) ? QVariant(m_invalidColour) : QVariant();
        case Qt::ForegroundRole: {
            // Half strength for what will not be imported: an excluded row, or a column mapped to
            // ignore.
            const bool dim
                    = excluded || m_controller.mapping().value(k - 1) == DataMappingType::ignore;
            return Palette::withAlpha(Palette::paletteLabel(), dim ? 0.5 : 1.0);
        }
        default:
            return {};
        }
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (index.column() != 0 || role != Qt::CheckStateRole)
            return false;
        // The controller reports the change itself through rowChanged, as the whole row changes
        // its look and not just this cell, so no dataChanged is sent here.
        m_controller.checkboxCellDidClick(index.row(),
                                          value.value<Qt::CheckState>() == Qt::Checked);
        return true;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section == 0)
            return {};
        // A section past the end of the mapping gets an empty title instead of an out-of-range
        // read.
        const std::optional<DataMappingType> type = m_controller.mapping().size() > section - 1
                ? std::optional(m_controller.mapping()[section - 1])
                : std::nullopt;
        return type ? dataMappingType::title(*type) : QString();
    }

private:
    CSVImportViewController &m_controller;
    QColor m_invalidColour;
};

RequiredFieldTagButton::RequiredFieldTagButton(const QString &title, QWidget *parent)
    : LumoFlatButton(parent)
{
    setTitle(title);
    setCornerRadius(4.0);
    const QColor grey = ColorManipulation::fromHex(QStringLiteral("#D9D9D9"));
    const QColor green = ColorManipulation::fromHex(QStringLiteral("#28C35B"));
    // The pressed colours equal the normal ones, so a tag looks the same in both states; grey
    // stands for off and green for on.
    setBackgroundColor(grey);
    setBackgroundPressedColor(grey);
    setBackgroundSelectedColor(green);
    setBackgroundSelectedPressedColor(green);
    // Dark text on the light grey: the light label colour of the dark look would not read there.
    const QColor dark = Palette::paletteDark1D1D1D();
    setTitleColor(dark);
    setTitlePressedColor(dark);
    setTitleSelectedColor(Qt::white);
    setTitleSelectedPressedColor(Qt::white);
    setPadding({2, 8, 2, 8});
    setFocusPolicy(Qt::NoFocus);
    // The tag is an indicator, not a control: clicks pass through it, and updateState alone turns
    // it on or off.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

CSVImportViewController::CSVImportViewController() = default;

CSVImportViewController::~CSVImportViewController()
{
    // The window and its table go first: they read the mapping while they are taken down.
    if (auto *shown = static_cast<ImportWindow *>(m_window.get()))
        shown->onClose = nullptr;
    m_window.reset();
}

// The order must match the items added to the delimiter popup in loadWindow, because the popup's
// index is used directly here: 0 is the semicolon, 3 the tab.
const QList<QChar> &CSVImportViewController::delimiterValues()
{
    static const QList<QChar> values{QLatin1Char(';'), QLatin1Char(','), QLatin1Char(':'),
                                     QLatin1Char('\t')};
    return values;
}

// Built at the first request and kept after that.
QWidget *CSVImportViewController::window()
{
    if (!m_window)
        loadWindow();
    return m_window.get();
}

void CSVImportViewController::showWindow()
{
    QWidget *shown = window();
    shown->show();
    shown->raise();
    shown->activateWindow();
}

// Goes through close(), so mayClose can still refuse while the importer is busy. It does not build
// a window just to close it.
void CSVImportViewController::closeWindow()
{
    if (m_window)
        m_window->close();
}

QObject *CSVImportViewController::windowObject()
{
    return window();
}

// Asks through window(), so even this question builds the window if there is none yet.
bool CSVImportViewController::isWindowVisible()
{
    return window()->isVisible();
}

// The importer is dropped at once, which makes a later updateState return early. The object itself
// is deleted from the event loop, as the call may come from within one of its own methods.
void CSVImportViewController::release()
{
    importer = nullptr;
    deleteLater();
}

// The widgets kept in raw pointers are children of the window and die with it. m_window is set in
// the last line, so a call to updateState before that point finds no window and returns.
void CSVImportViewController::loadWindow()
{
    auto window = std::make_unique<ImportWindow>();
    // Reads the controller's onClose at the time of closing, so it can be set or replaced after
    // the window is built.
    window->onClose = [this] {
        if (onClose)
            onClose();
    };
    // The importer is looked up at each attempt to close; once it is gone, nothing holds the
    // window open.
    window->mayClose = [this] {
        CSVImporter *owner = importer.data();
        return !(owner && owner->isBusy());
    };
    window->setObjectName(QStringLiteral("CSVImportWindow"));
    window->setWindowTitle(tr("Import CSV"));
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Palette::paletteDark222222());
    palette.setColor(QPalette::WindowText, Palette::paletteLabel());
    window->setPalette(palette);
    // A copy of the window's palette that differs only in the text colour, for captions and hints.
    QPalette secondary = palette;
    secondary.setColor(QPalette::WindowText, Palette::paletteSecondaryLabel());

    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);

    // The required fields, then the delimiter and the merge choice.
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    auto *requiredLabel = new QLabel(tr("Required:"), window.get());
    requiredLabel->setPalette(secondary);
    top->addWidget(requiredLabel);
    _beginTagButton = new RequiredFieldTagButton(tr("Begin"), window.get());
    _beginTagButton->setObjectName(QStringLiteral("BeginTag"));
    _endDurationTagButton = new RequiredFieldTagButton(tr("End or Duration"), window.get());
    _endDurationTagButton->setObjectName(QStringLiteral("EndDurationTag"));
    _taskTagButton = new RequiredFieldTagButton(tr("Task"), window.get());
    _taskTagButton->setObjectName(QStringLiteral("TaskTag"));
    for (RequiredFieldTagButton *tag : {_beginTagButton, _endDurationTagButton, _taskTagButton}) {
        tag->setFixedHeight(22);
        top->addWidget(tag);
    }
    top->addStretch();
    auto *delimiterLabel = new QLabel(tr("Delimiter:"), window.get());
    delimiterLabel->setPalette(secondary);
    top->addWidget(delimiterLabel);
    _delimiterPopup = new QComboBox(window.get());
    _delimiterPopup->setObjectName(QStringLiteral("DelimiterPopup"));
    // Same order as delimiterValues().
    _delimiterPopup->addItems(
            {tr("Semicolon ( ; )"), tr("Comma ( , )"), tr("Colon ( : )"), tr("Tab")});
    _delimiterPopup->setFocusPolicy(Qt::NoFocus);
    _delimiterPopup->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    top->addWidget(_delimiterPopup);
    top->addSpacing(8);
    _mergePopup = new QComboBox(window.get());
    _mergePopup->setObjectName(QStringLiteral("MergePopup"));
    // setMergeOptionSelectedIndex relies on "Replace all data" being at index 1.
    _mergePopup->addItems({tr("Merge with existing data"), tr("Replace all data")});
    _mergePopup->setFocusPolicy(Qt::NoFocus);
    _mergePopup->setMinimumContentsLength(22);
    _mergePopup->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    top->addWidget(_mergePopup);
    layout->addLayout(top);

    auto *hint = new QLabel(tr("Click a column's header to choose what it holds."), window.get());
    hint->setPalette(secondary);
    layout->addWidget(hint);

    _tableView = new QTableView(window.get());
    _tableView->setObjectName(QStringLiteral("CSVImportTable"));
    m_model = new CsvImportTableModel(*this);
    // The model belongs to the table and so goes with the window, before the controller it refers
    // to.
    m_model->setParent(_tableView);
    m_header = new PopupButtonHeaderCell(Qt::Horizontal, _tableView);
    // A plain QHeaderView made by hand has unclickable sections, and sectionClicked, which opens
    // the mapping menu, would not be sent.
    m_header->setSectionsClickable(true);
    m_header->setHighlightSections(false);
    // The style's own minimum could be wider than the checkbox column is meant to be.
    m_header->setMinimumSectionSize(includeColumnWidth);
    _tableView->setHorizontalHeader(m_header);
    _tableView->setModel(m_model);
    _tableView->verticalHeader()->hide();
    _tableView->verticalHeader()->setDefaultSectionSize(22);
    _tableView->setSelectionMode(QAbstractItemView::NoSelection);
    _tableView->setFocusPolicy(Qt::NoFocus);
    _tableView->setWordWrap(false);
    _tableView->setTextElideMode(Qt::ElideRight);
    _tableView->setShowGrid(true);
    QPalette tablePalette = _tableView->palette();
    tablePalette.setColor(QPalette::Base, Palette::paletteDark1D1D1D());
    tablePalette.setColor(QPalette::Text, Palette::paletteLabel());
    _tableView->setPalette(tablePalette);
    layout->addWidget(_tableView, 1);
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int k) { showMappingMenu(k); });

    _mappingMenu = new QMenu(_tableView);
    _mappingMenu->setObjectName(QStringLiteral("MappingMenu"));
    // The order of the menu items; the loop below puts separators after ignore, the end timestamp,
    // the duration and the notes.
    const DataMappingType order[] = {DataMappingType::ignore,       DataMappingType::beginDate,
                                     DataMappingType::beginTime,    DataMappingType::beginTimestamp,
                                     DataMappingType::endDate,      DataMappingType::endTime,
                                     DataMappingType::endTimestamp, DataMappingType::duration,
                                     DataMappingType::task,         DataMappingType::folder,
                                     DataMappingType::notes,        DataMappingType::rate,
                                     DataMappingType::sum,          DataMappingType::isArchived};
    for (const DataMappingType type : order) {
        QAction *item = _mappingMenu->addAction(dataMappingType::title(type));
        // showMappingMenu compares this number with the column's present type to find the matching
        // item.
        item->setData(int(type));
        connect(item, &QAction::triggered, this, [this, type] { onMappingTypeSelected(type); });
        if (type == DataMappingType::ignore || type == DataMappingType::endTimestamp
            || type == DataMappingType::duration || type == DataMappingType::notes)
            _mappingMenu->addSeparator();
    }

    _multiLineLabel = new QLabel(window.get());
    _multiLineLabel->setObjectName(QStringLiteral("MultiLineLabel"));
    _multiLineLabel->setPalette(secondary);
    _multiLineLabel->setWordWrap(true);
    _multiLineLabel->hide();
    layout->addWidget(_multiLineLabel);

    _moreRowsLabel = new QLabel(window.get());
    _moreRowsLabel->setObjectName(QStringLiteral("MoreRowsLabel"));
    _moreRowsLabel->setPalette(secondary);
    _moreRowsLabel->hide();
    layout->addWidget(_moreRowsLabel);

    _errorContainer = new QWidget(window.get());
    _errorContainer->setObjectName(QStringLiteral("ErrorContainer"));
    _errorContainer->setAutoFillBackground(true);
    QPalette errorPalette = _errorContainer->palette();
    errorPalette.setColor(
            QPalette::Window,
            Palette::withAlpha(ColorManipulation::fromHex(QStringLiteral("#ff9c9a")), 0.18));
    errorPalette.setColor(QPalette::WindowText,
                          ColorManipulation::fromHex(QStringLiteral("#ff9c9a")));
    _errorContainer->setPalette(errorPalette);
    auto *errorLayout = new QHBoxLayout(_errorContainer);
    errorLayout->setContentsMargins(10, 5, 10, 5);
    _errorLabel = new QLabel(_errorContainer);
    _errorLabel->setObjectName(QStringLiteral("ErrorLabel"));
    _invalidRowsLabel = new QLabel(_errorContainer);
    _invalidRowsLabel->setObjectName(QStringLiteral("InvalidRowsLabel"));
    // The two labels read as one sentence ("2 invalid cells found in row 1"): one space apart,
    // not the layout's wider gap between controls.
    auto *message = new QHBoxLayout;
    message->setSpacing(_errorLabel->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    message->addWidget(_errorLabel);
    message->addWidget(_invalidRowsLabel, 1);
    errorLayout->addLayout(message, 1);
    const auto barButton = [&](const char *name, const QString &title) {
        auto *button = new LumoDarkButton(_errorContainer);
        button->awakeFromNib();
        button->setObjectName(QString::fromLatin1(name));
        button->setTitle(title);
        button->setFixedHeight(22);
        // A minimum measured from the title, so that a longer translated text is not cut.
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(title) + 24);
        errorLayout->addWidget(button);
        return button;
    };
    _nextInvalidButton = barButton("NextInvalidButton", tr("Show Next"));
    _excludeInvalidButton = barButton("ExcludeInvalidButton", tr("Exclude Invalid Rows"));
    connect(_nextInvalidButton, &QAbstractButton::clicked, this, [this] { showNextInvalidRow(); });
    connect(_excludeInvalidButton, &QAbstractButton::clicked, this,
            [this] { excludeInvalidRows(); });
    _errorContainer->hide();
    layout->addWidget(_errorContainer);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    auto *cancel = new LumoDarkButton(window.get());
    cancel->awakeFromNib();
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setTitle(tr("Cancel"));
    cancel->setFixedSize(90, 26);
    _cancelButton = cancel;
    bottom->addWidget(_cancelButton);
    auto *import = new LumoDarkButton(window.get());
    import->awakeFromNib();
    import->setObjectName(QStringLiteral("ImportButton"));
    import->setTitle(tr("Import"));
    import->setFixedSize(90, 26);
    _importButton = import;
    bottom->addWidget(_importButton);
    layout->addLayout(bottom);
    connect(_cancelButton, &QAbstractButton::clicked, this, [this] { closeWindow(); });
    connect(_importButton, &QAbstractButton::clicked, this, [this] { startImport(); });
    // activated is sent for the user's choice only. The setters call setCurrentIndex themselves,
    // and with currentIndexChanged each of those calls would come back here.
    connect(_delimiterPopup, &QComboBox::activated, this,
            [this](int index) { setDelimiterIndex(index); });
    connect(_mergePopup, &QComboBox::activated, this,
            [this](int index) { setMergeOptionSelectedIndex(index); });

    window->resize(900, 560);
    m_window = std::move(window);
}

// An index outside the list changes nothing. A valid one is stored, shown in the popup if there is
// one, and handed to the importer as a character.
void CSVImportViewController::setDelimiterIndex(int index)
{
    if (index < 0 || index >= delimiterValues().size())
        return;
    m_delimiterIndex = index;
    if (_delimiterPopup)
        _delimiterPopup->setCurrentIndex(index);
    if (CSVImporter *owner = importer.data())
        owner->setDelimeter(delimiterValues()[index]);
}

void CSVImportViewController::setMergeOptionSelectedIndex(int index)
{
    // Any value other than 1 falls back to merging, so an unexpected index cannot choose to
    // replace all data.
    _mergeOptionSelectedIndex = index == 1 ? 1 : 0;
    if (_mergePopup)
        _mergePopup->setCurrentIndex(_mergeOptionSelectedIndex);
}

void CSVImportViewController::reloadTable()
{
    // Called for its effect: it builds the window if needed, and the model, header and labels used
    // below exist only then.
    window();
    m_model->reload();
    // Wide enough for a whole date and time: measured over the first rows only, so that a large
    // file costs no more than a small one.
    const QFontMetrics cellMetrics(_tableView->font());
    const QFontMetrics titleMetrics(m_header->font());
    // The width the header needs besides its text, found by asking how much of a default column is
    // left for it: with a column of 110 pixels and a text area of 80 it is 30.
    const int titleExtra
            = columnWidth - int(m_header->textRect(QRectF(0, 0, columnWidth, 22)).width());
    const int cellExtra = 2 * DarkStyle::itemTextInset + 6;
    const int sampled = std::min(m_model->rowCount(), widthSampleRows);
    for (int k = 0; k < m_model->columnCount(); ++k) {
        if (k == 0) {
            // The checkbox column has no text to measure.
            _tableView->setColumnWidth(k, includeColumnWidth);
            continue;
        }
        int needed = titleMetrics.horizontalAdvance(
                             m_model->headerData(k, Qt::Horizontal, Qt::DisplayRole).toString())
                + titleExtra;
        for (int row = 0; row < sampled; ++row)
            needed = std::max(
                    needed,
                    cellMetrics.horizontalAdvance(m_model->index(row, k).data().toString())
                            + cellExtra);
        // The widest of the title and the sampled cells, kept between the default and the maximum
        // width: short columns do not shrink, and one long note cannot push the others out of
        // sight. A wider cell further down is elided.
        _tableView->setColumnWidth(k, std::clamp(needed, columnWidth, maximumColumnWidth));
    }
    CSVImporter *owner = importer.data();
    // Rows whose quoted fields hold line breaks: a quote left open swallows the rows after it,
    // which the user sees here rather than in the imported notes.
    const std::vector<CsvReader::LineSpan> spans
            = owner ? owner->multiLineRows() : std::vector<CsvReader::LineSpan>();
    _multiLineLabel->setVisible(!spans.empty());
    if (!spans.empty()) {
        // Row numbers count from 0 and get 1 added for display; the line numbers are shown as the
        // reader gives them.
        const CsvReader::LineSpan &first = spans.front();
        const QString check = tr("A quote left open joins rows; check before importing.");
        _multiLineLabel->setText(
                (spans.size() == 1
                         ? tr("Row %1 takes lines %2–%3 of the file: a quoted field holds line "
                              "breaks.")
                                   .arg(first.row + 1)
                                   .arg(first.firstLine)
                                   .arg(first.lastLine)
                         : tr("%1 rows take several lines of the file (quoted fields hold line "
                              "breaks), the first row %2 (lines %3–%4).")
                                   .arg(spans.size())
                                   .arg(first.row + 1)
                                   .arg(first.firstLine)
                                   .arg(first.lastLine))
                + QLatin1Char(' ') + check);
    }
    updateMoreRowsLabel();
}

void CSVImportViewController::updateMoreRowsLabel()
{
    CSVImporter *owner = importer.data();
    // Computed in a signed type: with fewer rows than the limit the result is negative and hides
    // the label, where an unsigned difference would wrap to a huge number.
    const qsizetype rest = owner ? qsizetype(owner->rows().size()) - shownRowLimit : 0;
    _moreRowsLabel->setVisible(rest > 0);
    if (rest <= 0)
        return;
    QString text = tr("%n more rows are not shown; they are imported as well.", nullptr, int(rest));
    const QList<int> invalid = invalidRows();
    // The invalid rows are sorted, so those from here on lie past the shown ones. With a limit of
    // 1000 and invalid rows 3, 1200 and 1500, `hidden` points to 1200, the count is 2 and the text
    // names row 1201.
    const auto hidden = std::lower_bound(invalid.begin(), invalid.end(), shownRowLimit);
    if (const qsizetype count = invalid.end() - hidden; count > 0)
        text += QLatin1Char(' ')
                + (count == 1 ? tr("One of them holds an invalid cell: row %1.").arg(*hidden + 1)
                              : tr("%1 of them hold invalid cells, the first row %2.")
                                        .arg(count)
                                        .arg(*hidden + 1));
    _moreRowsLabel->setText(text);
}

// Empty for a row that takes a single line, and then there is no tooltip. The binary search needs
// the spans in ascending row order.
QString CSVImportViewController::lineSpanText(int r) const
{
    CSVImporter *owner = importer.data();
    if (!owner)
        return {};
    const std::vector<CsvReader::LineSpan> &spans = owner->multiLineRows();
    const auto found = std::lower_bound(
            spans.begin(), spans.end(), r,
            [](const CsvReader::LineSpan &span, int row) { return span.row < row; });
    if (found == spans.end() || found->row != r)
        return {};
    return tr("Lines %1–%2 of the file").arg(found->firstLine).arg(found->lastLine);
}

// A row with invalid cells in several columns appears once. The result is sorted, which the binary
// searches in showNextInvalidRow and updateMoreRowsLabel depend on.
QList<int> CSVImportViewController::invalidRows() const
{
    QSet<int> rows;
    for (const auto &[column, cells] : _invalidCells)
        rows.unite(cells);
    QList<int> sorted(rows.begin(), rows.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

void CSVImportViewController::excludeInvalidRows()
{
    for (const int r : invalidRows())
        _disabledRows.insert(r);
    // Each row with a marked cell has just been excluded, and excluded rows carry no marks, so all
    // sets can be emptied without checking again. The entries themselves stay, as updateRowState
    // goes through them.
    for (auto &[column, cells] : _invalidCells)
        cells.clear();
    // The next search starts again from the top.
    m_lastShownInvalid = -1;
    if (m_model)
        m_model->allChanged();
    updateState();
}

// Steps through the invalid rows the table shows and starts over after the last. With rows 2 and
// 7, a call after row 2 gives 7 and the one after that gives 2 again. No result when there is no
// invalid row among those shown.
std::optional<int> CSVImportViewController::showNextInvalidRow()
{
    const QList<int> rows = invalidRows();
    const auto shown = std::lower_bound(rows.begin(), rows.end(), shownRowLimit);
    if (rows.begin() == shown || !_tableView)
        return std::nullopt;
    // The first row after the one shown last. This also works when that row has meanwhile become
    // valid and left the list.
    auto next = std::upper_bound(rows.begin(), shown, m_lastShownInvalid);
    if (next == shown)
        next = rows.begin();
    m_lastShownInvalid = *next;
    int column = 1;
    // The first marked column the map yields for this row; + 1 turns the file column into a table
    // column.
    for (const auto &[c, cells] : _invalidCells) {
        if (cells.contains(*next)) {
            column = c + 1;
            break;
        }
    }
    _tableView->scrollTo(m_model->index(*next, column), QAbstractItemView::PositionAtCenter);
    return *next;
}

// Starts over for newly read rows: mapping, marks and exclusions of the earlier ones are dropped.
// The tags, the Import button and the error bar are left to updateState.
void CSVImportViewController::reloadColumns()
{
    _mapping.clear();
    _invalidCells.clear();
    _disabledRows.clear();
    CSVImporter *owner = importer.data();
    if (owner && !owner->rows().empty()) {
        const QStringList &header = owner->rows().front();
        // The types are guessed from the first row. If that fails, all columns are ignored, so
        // none is checked until the user picks a type.
        _mapping = _mappingRecognizer.recognize(header).value_or(
                QList<DataMappingType>(header.size(), DataMappingType::ignore));
        // Each file column gets an entry, even an empty one: updateRowState only visits entries
        // that exist. The key is the file column, while validateColumn takes the table column,
        // hence i + 1.
        for (int i = 0; i < _mapping.size(); ++i)
            _invalidCells[i] = validateColumn(i + 1);
    }
    reloadTable();
}

// Counts cells, not rows: a row with two invalid cells adds 2.
int CSVImportViewController::invalidCount() const
{
    int n = 0;
    for (const auto &[column, rows] : _invalidCells)
        n += int(rows.size());
    return n;
}

bool CSVImportViewController::isInvalid(int column, int row) const
{
    // Uses find, as this is called for each cell drawn and must not add entries to the map.
    const auto found = _invalidCells.find(column);
    return found != _invalidCells.end() && found->second.contains(row);
}

// Takes a table column and returns row numbers. All rows are checked, also those past
// shownRowLimit; an unknown column or an unchecked type gives an empty set.
QSet<int> CSVImportViewController::validateColumn(int k)
{
    QSet<int> invalid;
    CSVImporter *owner = importer.data();
    if (!owner || k < 1 || k - 1 >= _mapping.size())
        return invalid;
    const DataMappingType type = _mapping[k - 1];
    if (dataMappingType::isUncheckedType(type))
        return invalid;
    const std::vector<QStringList> &rows = owner->rows();
    for (int r = 0; r < int(rows.size()); ++r) {
        // Excluded rows are passed over, so they cannot block the import. A field missing from a
        // short row is checked as an empty string.
        if (!_disabledRows.contains(r) && !owner->isValid(rows[size_t(r)].value(k - 1), type))
            invalid.insert(r);
    }
    return invalid;
}

// The counterpart of validateColumn: takes a row and returns file columns. It does not look at the
// exclusions; updateRowState does that first.
QSet<int> CSVImportViewController::validateRow(int r)
{
    QSet<int> invalid;
    CSVImporter *owner = importer.data();
    if (!owner || r < 0 || r >= int(owner->rows().size()))
        return invalid;
    const QStringList &row = owner->rows()[size_t(r)];
    for (int c = 0; c < _mapping.size(); ++c) {
        if (!dataMappingType::isUncheckedType(_mapping[c])
            && !owner->isValid(row.value(c), _mapping[c]))
            invalid.insert(c);
    }
    // The last column of each type counts if several have it; −1 means that there is none, and the
    // comparison is left out.
    const int beginColumn = int(_mapping.lastIndexOf(DataMappingType::beginDate));
    const int endColumn = int(_mapping.lastIndexOf(DataMappingType::endDate));
    if (beginColumn >= 0 && endColumn >= 0) {
        // One-field rows with one-field mappings, so the two dates are compared without the times
        // in other columns. A begin on the 2nd with an end on the 1st marks both cells; equal
        // dates pass.
        const QList<DataMappingType> dates{DataMappingType::beginDate};
        const QList<DataMappingType> ends{DataMappingType::endDate};
        const std::optional<platform::Date> begin
                = owner->beginDate(QStringList{row.value(beginColumn)}, dates);
        const std::optional<platform::Date> end
                = owner->endDate(QStringList{row.value(endColumn)}, ends, std::nullopt);
        if (begin && end && *begin > *end) {
            invalid.insert(beginColumn);
            invalid.insert(endColumn);
        }
    }
    return invalid;
}

// File columns that make up the begin, the first column of each type; types not in the mapping are
// left out. markReversedRows marks these together with endColumns.
QList<int> CSVImportViewController::beginColumns() const
{
    QList<int> columns;
    for (const DataMappingType type : {DataMappingType::beginDate, DataMappingType::beginTimestamp,
                                       DataMappingType::beginTime}) {
        if (const int c = int(_mapping.indexOf(type)); c >= 0)
            columns << c;
    }
    return columns;
}

QList<int> CSVImportViewController::endColumns() const
{
    QList<int> columns;
    for (const DataMappingType type :
         {DataMappingType::endDate, DataMappingType::endTimestamp, DataMappingType::endTime}) {
        if (const int c = int(_mapping.indexOf(type)); c >= 0)
            columns << c;
    }
    return columns;
}

// Compares the full begin and end of each row that is not excluded, with all mapped columns taken
// together. It only adds marks and never removes one. The result tells the caller that cells
// outside the changed column may need redrawing.
bool CSVImportViewController::markReversedRows()
{
    CSVImporter *owner = importer.data();
    if (!owner)
        return false;
    // Without a begin and an end or duration there is nothing to compare.
    const QSet<ImporterRequiredField> missing = missingRequiredFields(_mapping);
    if (missing.contains(ImporterRequiredField::begin)
        || missing.contains(ImporterRequiredField::endOrDuration))
        return false;
    bool marked = false;
    const QList<int> columns = beginColumns() + endColumns();
    const std::vector<QStringList> &rows = owner->rows();
    for (int r = 0; r < int(rows.size()); ++r) {
        if (_disabledRows.contains(r))
            continue;
        const std::optional<platform::Date> b = owner->beginDate(rows[size_t(r)], _mapping);
        // The begin is passed along, so that the end can be worked out from it where the row needs
        // that.
        const std::optional<platform::Date> e = owner->endDate(rows[size_t(r)], _mapping, b);
        if (b && e && *b > *e) {
            // All begin and end columns are marked, since the comparison cannot tell which of the
            // cells is wrong.
            for (const int c : columns)
                _invalidCells[c].insert(r);
            marked = true;
        }
    }
    return marked;
}

void CSVImportViewController::showMappingMenu(int k)
{
    if (!_tableView || k < 0 || k >= m_model->columnCount())
        return;
    // One menu serves all columns and popup() returns at once, so the column is remembered for
    // onMappingTypeSelected.
    _popedupColumn = k;
    QAction *at = nullptr;
    if (k >= 1 && k - 1 < _mapping.size()) {
        for (QAction *item : _mappingMenu->actions()) {
            if (!item->isSeparator() && item->data().toInt() == int(_mapping[k - 1])) {
                at = item;
                break;
            }
        }
    }
    const QPoint origin(m_header->sectionViewportPosition(k), m_header->height());
    // Opens under the header at the column's left edge, with the present type's item at that
    // point; a null `at` opens the menu from its top.
    _mappingMenu->popup(m_header->mapToGlobal(origin), at);
}

void CSVImportViewController::onMappingTypeSelected(DataMappingType type)
{
    if (!_popedupColumn)
        return;
    const int k = *_popedupColumn;
    // Taken once: a later trigger without a new menu has no column and does nothing.
    _popedupColumn.reset();
    // The new type must be in the mapping before the column is checked, because validateColumn
    // reads it from there.
    setMapping(type, k);
    revalidateColumn(k);
    // Marking reversed rows can touch several columns, so the whole table is reloaded; otherwise
    // repainting the one column is enough.
    if (dataMappingType::isBeginEndType(type) && markReversedRows())
        m_model->reload();
    else if (k >= 1 && k < m_model->columnCount())
        m_model->columnChanged(k);
    updateState();
}

// Column 0 and unknown columns are refused. The header is told after the change, as its title is
// read from the mapping.
void CSVImportViewController::setMapping(DataMappingType type, int k)
{
    if (k < 1 || k - 1 >= _mapping.size() || !m_model || k >= m_model->columnCount())
        return;
    _mapping[k - 1] = type;
    m_model->headerChanged();
}

// Replaces the column's whole set, so marks that belonged to the earlier type disappear with it.
void CSVImportViewController::revalidateColumn(int k)
{
    CSVImporter *owner = importer.data();
    if (owner && !owner->rows().empty() && k >= 1 && k - 1 < _mapping.size())
        _invalidCells[k - 1] = validateColumn(k);
}

// Brings one row's marks up to date in all columns. An excluded row loses them, so it no longer
// counts as an error; a row taken in again is checked anew.
void CSVImportViewController::updateRowState(int r)
{
    if (_disabledRows.contains(r)) {
        for (auto &[column, rows] : _invalidCells)
            rows.remove(r);
        return;
    }
    const QSet<int> invalid = validateRow(r);
    for (auto &[column, rows] : _invalidCells) {
        if (invalid.contains(column))
            rows.insert(r);
        else
            rows.remove(r);
    }
}

// The exclusion is changed first, because updateRowState decides by it; the repaint and the
// buttons follow once the marks are right.
void CSVImportViewController::checkboxCellDidClick(int r, bool included)
{
    if (included)
        _disabledRows.remove(r);
    else
        _disabledRows.insert(r);
    updateRowState(r);
    if (m_model)
        m_model->rowChanged(r);
    updateState();
}

void CSVImportViewController::updateState()
{
    // The widgets below exist only once the window is built.
    if (!importer || !m_window)
        return;
    const int n = invalidCount();
    const QSet<ImporterRequiredField> m = missingRequiredFields(_mapping);
    const auto tag = [](LumoFlatButton *button, bool on) {
        button->setState(on ? LumoFlatButton::StateValue::on : LumoFlatButton::StateValue::off);
    };
    tag(_beginTagButton, !m.contains(ImporterRequiredField::begin));
    tag(_endDurationTagButton, !m.contains(ImporterRequiredField::endOrDuration));
    tag(_taskTagButton, !m.contains(ImporterRequiredField::task));
    // Import needs all required fields mapped, no invalid cell in the rows that are not excluded,
    // and no import under way.
    const bool enabled = m.isEmpty() && n == 0 && !m_importing;
    _importButton->setEnabled(enabled);
    // The dark button draws no disabled look of its own: an enabled Import wears the accent.
    _importButton->setState(enabled ? LumoFlatButton::StateValue::on
                                    : LumoFlatButton::StateValue::off);
    // As long as a required field is missing the tags show what to do, and the error bar stays
    // hidden. With n at least 1 there is at least one row, so constFirst() below has something to
    // read.
    if (m.isEmpty() && n >= 1) {
        // Where they are as well: past the shown rows they can only be reached from here.
        const QList<int> rows = invalidRows();
        _errorLabel->setText(n == 1 ? tr("One invalid cell found")
                                    : tr("%1 invalid cells found").arg(n));
        _invalidRowsLabel->setText(rows.size() == 1 ? tr("in row %1").arg(rows.constFirst() + 1)
                                                    : tr("in %1 rows, the first row %2")
                                                              .arg(rows.size())
                                                              .arg(rows.constFirst() + 1));
        // Matches showNextInvalidRow, which has nothing to scroll to if even the first invalid row
        // is past the shown ones.
        _nextInvalidButton->setVisible(rows.constFirst() < shownRowLimit);
        _errorContainer->show();
    } else {
        _errorContainer->hide();
    }
    updateMoreRowsLabel();
}

void CSVImportViewController::startImport()
{
    CSVImporter *owner = importer.data();
    if (!owner || m_importing)
        return;
    // Set before the import runs: should a second request arrive while runImport is at work, it
    // returns at the check above, and updateState keeps the button off.
    m_importing = true;
    _importButton->setEnabled(false);
    // The controller may be deleted before runImport returns; the pointer is then null and no
    // member may be touched.
    QPointer<CSVImportViewController> self(this);
    owner->runImport(_mapping, _disabledRows, _mergeOptionSelectedIndex);
    if (!self)
        return;
    // Cleared before updateState, which would otherwise leave Import disabled.
    m_importing = false;
    updateState();
}
