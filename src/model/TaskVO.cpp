/*
 * Copies a task with its sessions and rule set out of the store, and converts that copy to and
 * from nested dictionary records. Reading checks the record's structure before it fills anything,
 * then checks and reads the sessions one by one. An error at any point returns none, so a caller
 * never receives a partly read task. The nested parts are read and written by SessionVO and
 * RuleSetVO.
 */
#include "model/TaskVO.h"

#include "model/RecordReader.h"
#include "model/RuleSet.h"
#include "model/Session.h"
#include "model/Task.h"

#include <QCoreApplication>

TaskVO TaskVO::initFromTask(const Task &task)
{
    TaskVO vo;
    vo.copyNode(task);
    if (!task.notes().isNull())
        vo.notes = task.notes();
    // Sized once: a backup's snapshot copies every session, and growing the list would copy
    // them all again.
    vo.sessions.reserve(task.sessions().size());
    // Shared by the whole copy, so sessions lacking a date all get the same instant.
    const platform::Date now = platform::Date::now();
    for (const Session *session : task.sessions())
        vo.sessions.push_back(SessionVO::initFromSession(*session, now));
    // A task without a rule set leaves the optional empty, and dictionary() then omits the key.
    if (const RuleSet *ruleSet = task.ruleSet())
        vo.ruleSet = RuleSetVO::initFromRuleSet(*ruleSet);
    return vo;
}

std::optional<TaskVO> TaskVO::initFromDictionary(const QVariantMap &dictionary, QString *error,
                                                 const QString &keyPath)
{
    const RecordReader reader(dictionary, keyPath);
    // Missing, nil or an empty list: no children, as a task must be.
    const QVariant children = reader.value(QStringLiteral("children"));
    // Only an empty list passes as "no children". A value of another type, even an empty string or
    // map, is refused.
    if (children.isValid()
        && !(children.metaType().id() == QMetaType::QVariantList && children.toList().isEmpty())) {
        if (error)
            *error = RecordReader::errorText(
                    reader.keyPath(QStringLiteral("children")),
                    QCoreApplication::translate("TaskVO",
                                                "belongs to a task, and a task cannot hold "
                                                "folders or tasks"));
        return std::nullopt;
    }
    // The reader fills in the error itself, so this only has to give up.
    const std::optional<std::vector<QVariantMap>> sessions
            = reader.dictionaries(QStringLiteral("sessions"), error);
    if (!sessions)
        return std::nullopt;

    if (!NodeVO::checkRecord(reader, error))
        return std::nullopt;
    TaskVO vo;
    vo.readNode(reader);
    vo.notes = reader.string(QStringLiteral("notes"));
    vo.sessions.reserve(sessions->size());
    const QString sessionsPath = reader.keyPath(QStringLiteral("sessions"));
    const platform::Date now = platform::Date::now(); // one reading of the clock a task
    for (std::size_t i = 0; i < sessions->size(); ++i) {
        const QVariantMap &session = (*sessions)[i];
        // Checked before it is read, because initFromDictionary would silently replace a bad date
        // with now. The path carries the index, so the error can point to the session concerned.
        // One bad session rejects the whole task.
        if (!SessionVO::checkRecord(session, error,
                                    RecordReader::elementPath(sessionsPath, qsizetype(i))))
            return std::nullopt;
        vo.sessions.push_back(SessionVO::initFromDictionary(session, now));
    }
    // Unlike the sessions, a rule set that is not a record is skipped without an error, and the
    // task is read without one.
    if (const std::optional<QVariantMap> ruleSet = reader.dictionary(QStringLiteral("ruleSet")))
        vo.ruleSet = RuleSetVO::initFromDictionary(*ruleSet);
    return vo;
}

QVariantMap TaskVO::dictionary() const
{
    // Starts from the base class's keys; insert replaces an existing value, so the type set next
    // holds whatever the base wrote.
    QVariantMap record = NodeVO::dictionary();
    record.insert(QStringLiteral("type"), QStringLiteral("task"));
    if (notes)
        record.insert(QStringLiteral("notes"), *notes);
    QVariantList sessionRecords;
    sessionRecords.reserve(qsizetype(sessions.size()));
    for (const SessionVO &session : sessions)
        sessionRecords.push_back(session.dictionary());
    // Written even when the list is empty, so each task record has this key.
    record.insert(QStringLiteral("sessions"), sessionRecords);
    if (ruleSet)
        record.insert(QStringLiteral("ruleSet"), ruleSet->dictionary());
    return record;
}
