#include "platform/Observation.h"

#include <QtGlobal>

#include <algorithm>

namespace platform::detail {

class ObservationNode;

// One registration of a node for one key of one object.
struct Listener
{
    std::string key;
    ObservationNode *node; // nullptr once the registration ended
};

// What an observed object keeps about its observers; created with the first observer and deleted
// with the last. Reference counted so that an announcement in progress survives the object.
class ObservationInfo
{
public:
    explicit ObservationInfo(Observable *owner) : owner(owner) { }

    static std::shared_ptr<Listener> add(Observable &object, std::string key, ObservationNode *node)
    {
        if (!object.m_observationInfo)
            object.m_observationInfo = new ObservationInfo(&object);
        auto listener = std::make_shared<Listener>(Listener{std::move(key), node});
        object.m_observationInfo->listeners.push_back(listener);
        return listener;
    }

    static void remove(Observable *object, const std::shared_ptr<Listener> &listener)
    {
        listener->node = nullptr;
        ObservationInfo *info = object ? object->m_observationInfo : nullptr;
        if (!info)
            return;
        if (info->iterating > 0) {
            info->needsCompaction = true;
            return;
        }
        auto &all = info->listeners;
        all.erase(std::remove(all.begin(), all.end(), listener), all.end());
        info->deleteIfUnused();
    }

    void compact()
    {
        auto &all = listeners;
        all.erase(std::remove_if(all.begin(), all.end(), [](auto &l) { return !l->node; }),
                  all.end());
        needsCompaction = false;
        deleteIfUnused();
    }

    // Deletes the info when the object has no observers left and nothing is iterating.
    void deleteIfUnused()
    {
        if (owner && listeners.empty() && iterating == 0 && references == 1) {
            owner->m_observationInfo = nullptr;
            delete this;
        }
    }

    void release()
    {
        if (--references == 0)
            delete this;
    }

    Observable *owner;
    std::vector<std::shared_ptr<Listener>> listeners;
    int references = 1; // the owner's, plus one per announcement in progress
    int iterating = 0;
    bool needsCompaction = false;
};

// Observes the first key of a key path on one object, the declared dependencies of that key on
// the same object, and the rest of the path on the object the key refers to.
class ObservationNode
{
public:
    ObservationNode(Observation *observation, ObservationNode *dependencyOf, Observable *object,
                    std::string_view keyPath, int depth);
    ~ObservationNode() { detach(); }
    ObservationNode(const ObservationNode &) = delete;
    ObservationNode &operator=(const ObservationNode &) = delete;

    void handle(bool prior);
    void objectGone();

private:
    void retarget();
    void detach();

    Observation *m_observation;
    ObservationNode *m_dependencyOf;
    Observable *m_object;
    std::string m_key;
    std::string m_rest;
    int m_depth;
    std::shared_ptr<Listener> m_listener;
    std::vector<std::unique_ptr<ObservationNode>> m_dependencies;
    std::unique_ptr<ObservationNode> m_next;
};

class Observation : public std::enable_shared_from_this<Observation>
{
public:
    Observation(Observable &object, std::string_view keyPath, ObservationCallback callback,
                ObservationOption options)
        : m_object(&object), m_keyPath(keyPath), m_callback(std::move(callback)), m_options(options)
    { }
    ~Observation() { invalidate(); }

    void start()
    {
        m_head = std::make_unique<ObservationNode>(this, nullptr, m_object, m_keyPath, 0);
        if (m_options & ObservationOption::Initial)
            fire(false);
    }

    void fire(bool prior)
    {
        if (!m_head || (prior && !(m_options & ObservationOption::Prior)))
            return;
        // The callback may end this observation; keep it alive until the callback returns.
        auto self = shared_from_this();
        m_callback(ObservedChange{m_object, m_keyPath, prior});
    }

    void invalidate() { m_head.reset(); }
    bool isActive() const { return m_head != nullptr; }

private:
    Observable *m_object;
    std::string m_keyPath;
    ObservationCallback m_callback;
    ObservationOption m_options;
    std::unique_ptr<ObservationNode> m_head;
};

namespace {
// Declared dependencies may refer to each other; stop following them at this depth.
constexpr int maximumDepth = 32;
} // namespace

ObservationNode::ObservationNode(Observation *observation, ObservationNode *dependencyOf,
                                 Observable *object, std::string_view keyPath, int depth)
    : m_observation(observation), m_dependencyOf(dependencyOf), m_object(object), m_depth(depth)
{
    const auto dot = keyPath.find('.');
    m_key = std::string(keyPath.substr(0, dot));
    if (dot != std::string_view::npos)
        m_rest = std::string(keyPath.substr(dot + 1));
    m_listener = ObservationInfo::add(*m_object, m_key, this);
    if (m_depth < maximumDepth) {
        for (const std::string &path : m_object->keyPathsForValuesAffectingValueForKey(m_key))
            m_dependencies.push_back(std::make_unique<ObservationNode>(
                    m_observation, this, m_object, path, m_depth + 1));
    } else {
        qWarning("Observation: dependent keys of \"%s\" nest too deeply; cycle?", m_key.c_str());
    }
    retarget();
}

void ObservationNode::retarget()
{
    m_next.reset();
    if (m_rest.empty() || !m_object || m_depth >= maximumDepth)
        return;
    if (Observable *target = m_object->observableValueForKey(m_key))
        m_next = std::make_unique<ObservationNode>(m_observation, nullptr, target, m_rest,
                                                   m_depth + 1);
}

void ObservationNode::handle(bool prior)
{
    if (!prior)
        retarget();
    // Nothing of this node may be touched after these calls: the callback may end the observation.
    if (m_dependencyOf)
        m_dependencyOf->handle(prior);
    else
        m_observation->fire(prior);
}

void ObservationNode::objectGone()
{
    m_listener.reset();
    m_object = nullptr;
    m_dependencies.clear();
    m_next.reset();
}

void ObservationNode::detach()
{
    m_next.reset();
    m_dependencies.clear();
    if (m_listener) {
        ObservationInfo::remove(m_object, m_listener);
        m_listener.reset();
    }
}

} // namespace platform::detail

namespace platform {

using detail::ObservationInfo;

Observable::~Observable()
{
    ObservationInfo *info = m_observationInfo;
    if (!info)
        return;
    m_observationInfo = nullptr;
    info->owner = nullptr;
    // Copy: an announcement of this object may be iterating over the list right now.
    const auto listeners = info->listeners;
    for (const auto &listener : listeners) {
        if (detail::ObservationNode *node = listener->node) {
            listener->node = nullptr;
            node->objectGone();
        }
    }
    info->release();
}

void Observable::willChangeValueForKey(std::string_view key)
{
    announce(key, true);
}

void Observable::didChangeValueForKey(std::string_view key)
{
    announce(key, false);
}

void Observable::announce(std::string_view key, bool prior)
{
    ObservationInfo *info = m_observationInfo;
    if (!info)
        return;
    ++info->references;
    ++info->iterating;
    // Observers added during the announcement are not called for it.
    const std::size_t count = info->listeners.size();
    for (std::size_t i = 0; i < count && info->owner; ++i) {
        const std::shared_ptr<detail::Listener> listener = info->listeners[i];
        if (listener->node && listener->key == key)
            listener->node->handle(prior);
    }
    --info->iterating;
    if (info->owner && info->iterating == 0 && info->needsCompaction) {
        --info->references; // compact() may delete the info when it was the last reference
        info->compact();
        return;
    }
    info->release();
}

Observable *Observable::observableValueForKey(std::string_view) const
{
    return nullptr;
}

std::vector<std::string> Observable::keyPathsForValuesAffectingValueForKey(std::string_view) const
{
    return {};
}

ObservationToken observe(Observable &object, std::string_view keyPath, ObservationCallback callback,
                         ObservationOption options)
{
    auto observation
            = std::make_shared<detail::Observation>(object, keyPath, std::move(callback), options);
    observation->start();
    return ObservationToken([observation = std::move(observation)] { observation->invalidate(); });
}

} // namespace platform
