#pragma once

class QObject;

// What the CSV importer needs of its window, the table of the file's rows with the mapping of
// its columns (exchange/CSVImportViewController derives from this). The importer makes one
// through the installed ExchangePresenter and owns it.
class CSVImportView
{
public:
    virtual ~CSVImportView() = default;

    // The object whose destruction ends the view (a QPointer to it tells whether it is gone).
    virtual QObject *viewObject() = 0;
    // The window, made when it does not exist yet: the parent of the importer's messages.
    virtual QObject *windowObject() = 0;
    virtual bool isWindowVisible() = 0;
    virtual void showWindow() = 0;
    virtual void closeWindow() = 0;
    // The columns again, after the rows were read anew.
    virtual void reloadColumns() = 0;
    // The tags, counts and the Import button after a change.
    virtual void updateState() = 0;
    // The importer lets go of it: it forgets the importer and goes once the events come round.
    virtual void release() = 0;
};
