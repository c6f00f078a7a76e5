#pragma once

#include "reports/ReportScope.h"

#include <QWidget>

class LumoProgressIndicator;
class QLabel;

// The base of the reports window's representations (the list, the chart): the scope it shows,
// whether it is preparing its data, and the view shown when there is nothing to show. A
// representation fills the lower part of the reports window; the window hands it the scope and
// places it, the representation loads by itself.
class ReportRepresentationViewController : public QWidget
{
    Q_OBJECT
public:
    explicit ReportRepresentationViewController(ReportScopePtr scope, QWidget *parent = nullptr);

    const ReportScopePtr &scope() const { return m_scope; }
    void setScope(ReportScopePtr scope) { m_scope = std::move(scope); }
    // True while the representation prepares its data; subclasses set it.
    bool isLoading() const { return m_isLoading; }
    void setLoading(bool loading) { m_isLoading = loading; }

    QWidget *_noEntiesContainer() const { return m_noEntriesContainer; }
    QLabel *_noEntiesLabel1() const { return m_noEntriesLabel1; }
    QLabel *_noEntiesLabel2() const { return m_noEntriesLabel2; }
    LumoProgressIndicator *_progressIndicator() const { return m_progressIndicator; }

    // What it shows: none here.
    virtual int numberOfEntries() const;
    // The no-entries view shows while there is nothing to show and nothing is loading.
    virtual void updateNoEntriesView();
    // Nothing here; the list and the chart show their spinner while loading.
    virtual void updateLoadingState();
    // A control for the window's custom-view area (the chart's granularity); none here.
    virtual QWidget *representationCustomView();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ReportScopePtr m_scope;
    bool m_isLoading = false;
    QWidget *m_noEntriesContainer = nullptr;
    QLabel *m_noEntriesLabel1 = nullptr;
    QLabel *m_noEntriesLabel2 = nullptr;
    LumoProgressIndicator *m_progressIndicator = nullptr;
};
