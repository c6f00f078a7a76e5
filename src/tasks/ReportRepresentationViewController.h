#pragma once

#include "engine/reports/ReportScope.h"

#include <QWidget>

#include <cstdint>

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
    // A new scope makes every load under way stale.
    void setScope(ReportScopePtr scope);
    // True while the representation prepares its data; subclasses set it.
    bool isLoading() const { return m_isLoading; }
    void setLoading(bool loading) { m_isLoading = loading; }

    QWidget *_noEntiesContainer() const { return m_noEntriesContainer; }
    QLabel *_noEntiesLabel1() const { return m_noEntriesLabel1; }
    QLabel *_noEntiesLabel2() const { return m_noEntriesLabel2; }
    LumoProgressIndicator *_progressIndicator() const { return m_progressIndicator; }

    // Loads may overlap (a scope applied, the store changed, while the data of an earlier load
    // is still prepared elsewhere). A load takes a generation when it starts (loading shows);
    // its result is applied only when finishLoad() says it is still the newest, so a result
    // computed for an older scope or an older store state never replaces a newer one.
    std::uint64_t beginLoad();
    // False when a newer load began or the scope changed since: drop the result. True when it
    // is the newest: loading ends.
    bool finishLoad(std::uint64_t generation);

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
    std::uint64_t m_generation = 0;
    QWidget *m_noEntriesContainer = nullptr;
    QLabel *m_noEntriesLabel1 = nullptr;
    QLabel *m_noEntriesLabel2 = nullptr;
    LumoProgressIndicator *m_progressIndicator = nullptr;
};
