/*
 * Keeps one element per provider key and runs the dependency graph between them. Changes are
 * pushed as marks, dirty for direct watchers and maybeDirty for those further away, and resolved
 * by ensureFresh, either when elementFor is asked for a holder or in a queued flush. A flush
 * rebuilds stale elements, rebinds parked subscriptions, checks disposal and destroys retired
 * holders, in that order. Callbacks and builds may re-enter the container, so loops work on copies
 * that own their elements, and the building, refreshing and flushing flags stop work from being
 * started twice.
 */
#include "core/state/provider_container.h"

#include "core/state/provider_element.h"

#include <QLoggingCategory>
#include <QScopeGuard>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <set>
#include <stdexcept>

using state_detail::HolderBox;

namespace {

Q_LOGGING_CATEGORY(lcState, "varmesh.state")

[[noreturn]] void throwLogicError(const QString& message)
{
    throw std::logic_error(message.toStdString());
}

[[noreturn]] void throwCycle(const QStringList& keys)
{
    throwLogicError(QStringLiteral("Dependency cycle: ") + keys.join(QStringLiteral(" -> ")));
}

// Must be called from inside a catch block: the bare throw rethrows the exception being handled,
// and without one it would terminate the program.
QString describeCurrentException()
{
    try {
        throw;
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Finds the keys of a dependency path from `from` to `to`, following what each holder watches.
bool findDependencyPath(const state_detail::ProviderElement& from,
                        const state_detail::ProviderElement& to,
                        QSet<const state_detail::ProviderElement*>& visited, QStringList& path)
{
    if (&from == &to) {
        path.append(to.key);
        return true;
    }
    // Two branches may share a dependency. A holder searched before led nowhere, so searching it
    // again would only repeat work.
    if (visited.contains(&from)) {
        return false;
    }
    visited.insert(&from);
    path.append(from.key);
    for (const state_detail::ProviderElement* dependency : from.dependencies) {
        if (findDependencyPath(*dependency, to, visited, path)) {
            return true;
        }
    }
    // Dead end: the key is taken off again, so a failed search leaves the path as the caller
    // passed it.
    path.removeLast();
    return false;
}

// Takes a snapshot that also owns its elements, so the caller can rebuild or dispose them while
// the original set changes.
std::vector<std::shared_ptr<state_detail::ProviderElement>>
sharedCopies(const QSet<state_detail::ProviderElement*>& elements)
{
    std::vector<std::shared_ptr<state_detail::ProviderElement>> copies;
    copies.reserve(elements.size());
    for (state_detail::ProviderElement* element : elements) {
        copies.push_back(element->shared_from_this());
    }
    return copies;
}

} // namespace

ProviderContainer::ProviderContainer(QObject* parent)
    : QObject(parent)
{}

ProviderContainer::~ProviderContainer()
{
    disposeAll();
}

void ProviderContainer::invalidate(const ProviderBase& provider)
{
    const auto found = m_elements.constFind(provider.key());
    if (found == m_elements.constEnd()) {
        return;
    }
    const std::shared_ptr<Element> element = *found;
    // A running build cannot be restarted from within, so the mark leaves the second build to a
    // later flush.
    if (element->building) {
        markDirty(*element);
        return;
    }
    // Nobody would see a new value, so the holder is dropped and the next use makes another. The
    // object is retired, not destroyed here, so pointers to it stay valid until a flush.
    if (element->watchers.isEmpty() && element->listeners.empty()) {
        dispose(*element, false);
        return;
    }
    rebuild(*element, true);
}

// The sequence number stays 0 until the first build has finished, so a holder still in that build
// does not count as existing.
bool ProviderContainer::exists(const ProviderBase& provider) const
{
    const auto found = m_elements.constFind(provider.key());
    return found != m_elements.constEnd() && (*found)->sequence != 0;
}

ProviderContainer::Element& ProviderContainer::elementFor(const ProviderBase& provider)
{
    const auto found = m_elements.constFind(provider.key());
    if (found == m_elements.constEnd()) {
        return *create(provider);
    }
    Element& element = **found;
    if (element.type != provider.holderType()) {
        throwLogicError(provider.key() + QStringLiteral(" is already held as another type"));
    }
    // The requested holder is still being built, so the build stack from it to the top is the
    // cycle. With A, B and C on the stack and C asking for B, the keys read B -> C -> B.
    if (element.building) {
        QStringList keys;
        const auto start = std::find(m_buildStack.cbegin(), m_buildStack.cend(), &element);
        for (auto it = start; it != m_buildStack.cend(); ++it) {
            keys.append((*it)->key);
        }
        keys.append(element.key);
        throwCycle(keys);
    }
    // The caller is waiting for the value, so a failed rebuild is thrown to it instead of being
    // logged.
    ensureFresh(element, false);
    return element;
}

void* ProviderContainer::holderOf(const Element& element)
{
    return element.holder.object;
}

void ProviderContainer::addWatch(Element& watcher, Element& dependency)
{
    // A disposed watcher has already had its registrations cleared; an edge added now would leave
    // a raw pointer to it that nothing removes.
    if (watcher.disposed || watcher.dependencies.contains(&dependency)) {
        return;
    }
    // The search starts at the dependency, so the path is given the watcher's key first. If B
    // already watches A, letting A watch B reports A -> B -> A. The check comes before the
    // insertion, so a refused watch leaves the graph unchanged.
    QSet<const Element*> visited;
    QStringList path{watcher.key};
    if (findDependencyPath(dependency, watcher, visited, path)) {
        throwCycle(path);
    }
    watcher.dependencies.insert(&dependency);
    dependency.watchers.insert(&watcher);
}

// Registers one entry shared by the target, the owner if there is one, and the caller. A null
// owner means a subscription from outside the graph, which endSession parks instead of dropping.
std::shared_ptr<ProviderContainer::ListenerEntry>
ProviderContainer::addListener(Element& target, Element* owner, std::function<void(void*)> onChange)
{
    auto entry = std::make_shared<ListenerEntry>();
    entry->onChange = std::move(onChange);
    entry->container = this;
    entry->target = target.weak_from_this();
    entry->owner = owner;
    // The owner's cleanup has already run and would not remove a new entry, so the caller gets one
    // that is inactive from the start.
    if (owner && owner->disposed) {
        entry->active = false;
        return entry;
    }
    target.listeners.push_back(entry);
    if (owner) {
        owner->ownListens.push_back(entry);
    }
    return entry;
}

// A plain read creates no watch, yet the reader may keep session data. Remembering it lets
// endSession dispose the reader together with the session-scoped holder.
void ProviderContainer::noteRead(Element& reader, Element& target)
{
    if (target.options.sessionScoped && &reader != &target && !reader.disposed) {
        reader.sessionReads.insert(&target, target.weak_from_this());
    }
}

void ProviderContainer::storeOverride(const ProviderBase& provider, std::type_index type,
                                      OverrideFactory factory)
{
    if (m_elements.contains(provider.key())) {
        throwLogicError(provider.key() +
                        QStringLiteral(" is already in use; override it before its first use"));
    }
    m_overrides.insert(provider.key(), Override{type, std::move(factory)});
}

std::shared_ptr<ProviderContainer::Element> ProviderContainer::create(const ProviderBase& provider)
{
    if (m_destroying) {
        throwLogicError(QStringLiteral("Cannot create ") + provider.key() +
                        QStringLiteral(" while the container is destroyed"));
    }
    auto element = std::make_shared<Element>(this, provider.key(), provider.holderType(),
                                             provider.options(), provider.clone());
    const auto overridden = m_overrides.constFind(provider.key());
    if (overridden != m_overrides.constEnd()) {
        if (overridden->type != element->type) {
            throwLogicError(provider.key() +
                            QStringLiteral(" is overridden with a holder of another type"));
        }
        element->overrideFactory = overridden->factory;
    }
    element->ref.reset(new Ref(this, element.get()));
    // The element is registered before its build runs, so a build that asks for its own key finds
    // it building and reports a cycle instead of creating a second one.
    m_elements.insert(element->key, element);
    try {
        runBuild(*element);
    } catch (...) {
        // A failed first build removes the element from the table, so the next use starts afresh.
        dispose(*element, true);
        throw;
    }
    // Numbers follow the end of the first build. A dependency created during that build gets the
    // lower number, which disposeInOrder relies on to take newer holders first.
    element->sequence = ++m_sequence;
    element->age.start();
    adoptParked(*element);
    scheduleDisposeCheck(*element);
    return element;
}

HolderBox ProviderContainer::makeHolder(Element& element)
{
    HolderBox holder = element.overrideFactory ? element.overrideFactory(*element.ref)
                                               : element.provider->createHolder(*element.ref);
    if (!holder.object) {
        throwLogicError(QStringLiteral("The factory of ") + element.key +
                        QStringLiteral(" made no holder"));
    }
    return holder;
}

void ProviderContainer::followNotifier(Element& element)
{
    NotifierBase* notifier = element.holder.notifier;
    if (!notifier) {
        return;
    }
    // The Ref is attached before the first runBuild, because ref() asserts on it. The connection
    // captures the element weakly, as a strong pointer would make the element keep itself alive.
    notifier->m_ref = element.ref.get();
    element.changedConnection =
        connect(notifier, &NotifierBase::changed, this, [this, weak = element.weak_from_this()]() {
            if (const std::shared_ptr<Element> changed = weak.lock()) {
                holderChanged(*changed);
            }
        });
}

// Runs the factory when there is no object yet, then the notifier's build if it is one. A notifier
// therefore keeps its object across rebuilds, while for other classes rebuild has emptied the
// holder and the factory runs again.
void ProviderContainer::runBuild(Element& element)
{
    {
        element.building = true;
        element.changedInBuild = false;
        m_buildStack.push_back(&element);
        // Also runs when the factory or build throws; otherwise the element would stay marked as
        // building and later uses would report a false cycle.
        const auto done = qScopeGuard([this, &element]() {
            element.building = false;
            m_buildStack.pop_back();
        });
        if (!element.holder.object) {
            element.holder = makeHolder(element);
            followNotifier(element);
        }
        if (element.holder.notifier) {
            element.holder.notifier->runBuild(*element.ref);
        }
    }
    // A change the build made is told only now, so that a listener reading the holder finds its
    // build over instead of a cycle.
    if (std::exchange(element.changedInBuild, false)) {
        holderChanged(element);
    }
}

// Replaces what the last build produced. The marks are cleared before the build, so a change
// arriving while it runs marks the element again and is not lost.
void ProviderContainer::rebuild(Element& element, bool tellWatchers)
{
    const std::shared_ptr<Element> keep = element.shared_from_this();
    element.dirty = false;
    element.maybeDirty = false;
    m_stale.remove(&element);
    // Outdates the keep-alive links of the former build, whose closing must not lower the count of
    // the new one.
    ++element.build;
    runDisposeCallbacks(element);
    clearRegistrations(element);
    // A service is replaced by a new object. The old one is only retired, since watchers may hold
    // pointers to it until they rebuild too.
    if (!element.isNotifier()) {
        destroyHolder(element, std::exchange(element.holder, {}), false);
    }
    try {
        runBuild(element);
    } catch (...) {
        // A failed rebuild ends the holder: dispose deactivates its listeners and marks its
        // watchers dirty, so their own rebuilds ask for it again.
        dispose(element, false);
        throw;
    }
    // Watchers are marked whether or not the state differs. A retry skips this because the state
    // is still loading; setState tells them once the result is in.
    if (tellWatchers) {
        for (const std::shared_ptr<Element>& watcher : sharedCopies(element.watchers)) {
            markDirty(*watcher);
        }
    }
    // A notifier's listeners are told through its changed signal; other holders have no signal, so
    // being rebuilt is their change.
    if (!element.isNotifier()) {
        notifyListeners(element);
    }
}

void ProviderContainer::rebuildOrReport(Element& element, bool tellWatchers)
{
    try {
        rebuild(element, tellWatchers);
    } catch (...) {
        qCCritical(lcState).noquote()
            << "Rebuilding" << element.key << "failed:" << describeCurrentException();
    }
}

void ProviderContainer::rebuildQuietly(Ref& ref)
{
    Element& element = *ref.m_element;
    if (!element.disposed && !element.building) {
        rebuildOrReport(element, false);
    }
}

// Unlike invalidate, this rebuilds a holder that nobody watches instead of disposing it, and logs
// a failure rather than throwing.
void ProviderContainer::invalidateSelf(Element& element)
{
    if (element.disposed) {
        return;
    }
    if (element.building) {
        markDirty(element);
        return;
    }
    rebuildOrReport(element, true);
}

// Brings dependencies up to date first, then decides about the element itself. With C watching B
// and B watching A, a change of A makes B dirty and C maybeDirty; refreshing C rebuilds B, which
// marks C dirty, and C is then rebuilt once.
void ProviderContainer::ensureFresh(Element& element, bool reportFailures)
{
    if ((!element.dirty && !element.maybeDirty) || element.refreshing || element.building) {
        return;
    }
    const std::shared_ptr<Element> keep = element.shared_from_this();
    {
        // Rebuilding a dependency can run listeners that ask for this element again; the flag
        // makes that inner call return instead of recursing.
        element.refreshing = true;
        const auto done = qScopeGuard([&element]() { element.refreshing = false; });
        for (const std::shared_ptr<Element>& dependency : sharedCopies(element.dependencies)) {
            if (!dependency->disposed) {
                ensureFresh(*dependency, reportFailures);
            }
        }
    }
    if (element.disposed) {
        return;
    }
    // No dependency announced a change, for instance because it was rebuilt quietly, so the
    // current value stands and no build is needed.
    if (!element.dirty) {
        element.maybeDirty = false;
        m_stale.remove(&element);
    } else if (reportFailures) {
        rebuildOrReport(element, true);
    } else {
        rebuild(element, true);
    }
}

// Takes the element out of the graph. It is flagged as disposed first, so calls coming back from
// callbacks return early, and it leaves the table before they run, so a use of the key from there
// creates a new element.
void ProviderContainer::dispose(Element& element, bool destroyNow)
{
    if (element.disposed) {
        return;
    }
    const std::shared_ptr<Element> keep = element.shared_from_this();
    element.disposed = true;
    ++element.build;
    const auto found = m_elements.constFind(element.key);
    if (found != m_elements.constEnd() && found->get() == &element) {
        m_elements.erase(found);
    }
    m_stale.remove(&element);
    m_disposeChecks.remove(&element);
    // The callbacks run while the holder object and the dependencies are still in place.
    runDisposeCallbacks(element);
    clearRegistrations(element);
    for (const std::shared_ptr<ListenerEntry>& entry : std::exchange(element.listeners, {})) {
        entry->active = false;
    }
    // Watchers lose the edge and are marked dirty; their next build asks for the key again and
    // gets a new holder.
    for (const std::shared_ptr<Element>& watcher : sharedCopies(element.watchers)) {
        watcher->dependencies.remove(&element);
        markDirty(*watcher);
    }
    element.watchers.clear();
    // Disconnected before dropBuild, so an outside notifier that lives on no longer reaches this
    // element.
    disconnect(element.changedConnection);
    if (NotifierBase* notifier = element.holder.notifier) {
        notifier->m_ref = nullptr;
        notifier->dropBuild();
    }
    destroyHolder(element, std::exchange(element.holder, {}), destroyNow);
}

// Undoes what the last build declared, so that the next one declares from nothing. The disposal
// checks wait for the flush, which gives a dependency declared again in the new build time to
// regain its watcher.
void ProviderContainer::clearRegistrations(Element& element)
{
    for (const std::shared_ptr<Element>& dependency : sharedCopies(element.dependencies)) {
        dependency->watchers.remove(&element);
        scheduleDisposeCheck(*dependency);
    }
    element.dependencies.clear();
    element.sessionReads.clear();
    for (const std::shared_ptr<ListenerEntry>& entry : std::exchange(element.ownListens, {})) {
        removeListener(entry);
    }
    // Links still open belong to an older build, since rebuild and dispose raise the number first;
    // keepAliveLinkClosed ignores them.
    element.openKeepAliveLinks = 0;
}

void ProviderContainer::runDisposeCallbacks(Element& element)
{
    // Taking the list out first means a callback runs once even if the container is re-entered. A
    // failing one is logged so the remaining ones still run.
    for (const std::function<void()>& callback : std::exchange(element.disposeCallbacks, {})) {
        try {
            callback();
        } catch (...) {
            qCCritical(lcState).noquote() << "A dispose callback of" << element.key
                                          << "failed:" << describeCurrentException();
        }
    }
}

void ProviderContainer::destroyHolder(Element& element, HolderBox holder, bool destroyNow)
{
    if (!holder.destroy) {
        return;
    }
    if (destroyNow) {
        holder.destroy(holder.object);
        return;
    }
    m_retired.push_back(RetiredHolder{element.shared_from_this(), holder});
    scheduleFlush();
}

void ProviderContainer::removeListener(const std::shared_ptr<ListenerEntry>& entry)
{
    if (!entry->active) {
        return;
    }
    entry->active = false;
    // A parked entry has no target; it sits in the parked list of its key and must be taken out
    // there.
    if (!entry->parkedKey.isEmpty()) {
        const auto parked = m_parked.find(std::exchange(entry->parkedKey, {}));
        if (parked != m_parked.end()) {
            std::erase(parked->entries, entry);
        }
        return;
    }
    if (const std::shared_ptr<Element> target = entry->target.lock()) {
        std::erase(target->listeners, entry);
        scheduleDisposeCheck(*target);
    }
}

void ProviderContainer::holderChanged(Element& element)
{
    if (element.disposed) {
        return;
    }
    // Changes within a build are only noted, so several of them are told once, after the build.
    if (element.building) {
        element.changedInBuild = true;
        return;
    }
    for (const std::shared_ptr<Element>& watcher : sharedCopies(element.watchers)) {
        markDirty(*watcher);
    }
    notifyListeners(element);
}

// Works on a copy because a callback may add or remove listeners. One removed during the pass is
// skipped by its active flag, one added is not told, and disposal of the holder silences the rest.
void ProviderContainer::notifyListeners(Element& element)
{
    const std::vector<std::shared_ptr<ListenerEntry>> entries = element.listeners;
    for (const std::shared_ptr<ListenerEntry>& entry : entries) {
        if (entry->active && entry->onChange) {
            entry->onChange(element.holder.object);
        }
    }
}

void ProviderContainer::markDirty(Element& element)
{
    if (m_destroying || element.disposed) {
        return;
    }
    // A maybeDirty element can still become dirty here, which happens when a holder watches the
    // changed one both directly and through another.
    if (!element.dirty) {
        element.dirty = true;
        m_stale.insert(&element);
        markDependentsMaybeDirty(element);
    }
    scheduleFlush();
}

void ProviderContainer::markDependentsMaybeDirty(Element& element)
{
    std::vector<Element*> pending(element.watchers.cbegin(), element.watchers.cend());
    while (!pending.empty()) {
        Element* watcher = pending.back();
        pending.pop_back();
        // Whatever lies beyond a marked watcher was marked along with it, so the walk stops there.
        // This also keeps shared dependents from being visited repeatedly.
        if (watcher->dirty || watcher->maybeDirty) {
            continue;
        }
        watcher->maybeDirty = true;
        m_stale.insert(watcher);
        pending.insert(pending.end(), watcher->watchers.cbegin(), watcher->watchers.cend());
    }
}

void ProviderContainer::scheduleDisposeCheck(Element& element)
{
    if (m_destroying || element.disposed || !element.options.autoDispose) {
        return;
    }
    m_disposeChecks.insert(&element);
    scheduleFlush();
}

void ProviderContainer::checkDisposal(Element& element)
{
    // A sequence of 0 means the first build has not finished, so its user has had no chance to
    // register yet.
    if (element.disposed || element.building || element.sequence == 0 ||
        !element.watchers.isEmpty() || !element.listeners.empty() ||
        element.openKeepAliveLinks > 0) {
        return;
    }
    const std::chrono::milliseconds age{element.age.elapsed()};
    // The age counts from creation, not from the last use. With keepAliveFor at 5 s and an age of
    // 2 s, one timer checks again after 3 s; a holder released at 6 s goes at once.
    if (age < element.options.keepAliveFor) {
        if (!element.ageCheckArmed) {
            element.ageCheckArmed = true;
            QTimer::singleShot(element.options.keepAliveFor - age, this,
                               [this, weak = element.weak_from_this()]() {
                                   if (const std::shared_ptr<Element> aged = weak.lock()) {
                                       aged->ageCheckArmed = false;
                                       checkDisposal(*aged);
                                   }
                               });
        }
        return;
    }
    dispose(element, true);
}

void ProviderContainer::keepAliveLinkClosed(Element& element, quint64 build)
{
    // A link from build 3 closing during build 4 must not count: the rebuild has already reset the
    // counter, and lowering it would take it below what is really open.
    if (element.disposed || element.build != build) {
        return;
    }
    --element.openKeepAliveLinks;
    scheduleDisposeCheck(element);
}

// Merges the requests of one turn into a single queued flush, so several changes lead to one round
// of rebuilds.
void ProviderContainer::scheduleFlush()
{
    if (m_flushQueued || m_destroying) {
        return;
    }
    m_flushQueued = true;
    QMetaObject::invokeMethod(
        this, [this]() { flush(); }, Qt::QueuedConnection);
}

void ProviderContainer::flush()
{
    // Cleared first, so work that arises during this flush can queue the next one.
    m_flushQueued = false;
    // A build that waits in a nested event loop can deliver a queued flush inside a running one.
    // The inner call returns, and the outer one queues another at its end if work is left.
    if (m_flushing || m_destroying) {
        return;
    }
    m_flushing = true;
    const auto done = qScopeGuard([this]() { m_flushing = false; });

    // A holder whose build is still running (it waits in a nested event loop) is left for a
    // later turn.
    for (bool progressed = true; progressed && !m_stale.isEmpty();) {
        progressed = false;
        for (const std::shared_ptr<Element>& element : sharedCopies(m_stale)) {
            // The snapshot may name an element that was already refreshed as a dependency of an
            // earlier one.
            if (!m_stale.contains(element.get()) || element->building || element->refreshing) {
                continue;
            }
            progressed = true;
            try {
                ensureFresh(*element, true);
            } catch (...) {
                qCCritical(lcState).noquote()
                    << "Rebuilding" << element->key << "failed:" << describeCurrentException();
            }
        }
    }

    rebindParked();
    tellRebound();

    // Disposal is checked after the rebuilds and rebinding, when holders that are needed again
    // have their watchers and listeners back.
    for (const std::shared_ptr<Element>& element :
         sharedCopies(std::exchange(m_disposeChecks, {}))) {
        checkDisposal(*element);
    }

    // Retired objects go last, after the watchers that used them have been rebuilt.
    for (const RetiredHolder& retired : std::exchange(m_retired, {})) {
        retired.holder.destroy(retired.holder.object);
    }

    if (!m_stale.isEmpty() || !m_disposeChecks.isEmpty() || !m_retired.empty() ||
        !m_rebound.empty()) {
        scheduleFlush();
    }
}

void ProviderContainer::disposeAll()
{
    // Set before anything is disposed: from here on create throws, and marks and flushes are
    // ignored, so callbacks cannot revive the graph.
    m_destroying = true;
    for (auto parked = m_parked.begin(); parked != m_parked.end(); ++parked) {
        for (const std::shared_ptr<ListenerEntry>& entry : parked->entries) {
            entry->active = false;
            entry->parkedKey.clear();
        }
    }
    m_parked.clear();
    m_rebound.clear();
    disposeInOrder({m_elements.cbegin(), m_elements.cend()});
    for (const RetiredHolder& retired : std::exchange(m_retired, {})) {
        retired.holder.destroy(retired.holder.object);
    }
    m_elements.clear();
}

void ProviderContainer::disposeInOrder(const std::vector<std::shared_ptr<Element>>& all)
{
    // Dependents go before what they watch or listen to; among the rest, the newest first.
    auto newestFirst = [](const Element* a, const Element* b) {
        // Holders still in their first build share the number 0; comparing addresses keeps the set
        // from treating them as the same one.
        return a->sequence != b->sequence ? a->sequence > b->sequence
                                          : std::less<const Element*>()(a, b);
    };
    auto isHeld = [](const Element& element) {
        return !element.watchers.isEmpty() ||
               std::any_of(element.listeners.cbegin(), element.listeners.cend(),
                           [](const std::shared_ptr<ListenerEntry>& entry) {
                               return entry->active && entry->owner && !entry->owner->disposed;
                           });
    };
    std::set<Element*, decltype(newestFirst)> ready(newestFirst);
    std::set<Element*, decltype(newestFirst)> held(newestFirst);
    for (const std::shared_ptr<Element>& element : all) {
        (isHeld(*element) ? held : ready).insert(element.get());
    }
    while (!ready.empty() || !held.empty()) {
        // When nothing is free, as when holders listen to each other or a dependent is not in the
        // list, the newest held one is taken so that the loop still ends.
        auto& from = ready.empty() ? held : ready;
        Element* element = *from.begin();
        from.erase(from.begin());
        // Copied before dispose, which empties these lists. If C watches B and B watches A,
        // disposing C frees B, and disposing B then frees A.
        QSet<Element*> released = element->dependencies;
        for (const std::shared_ptr<ListenerEntry>& entry : element->ownListens) {
            if (const std::shared_ptr<Element> target = entry->target.lock()) {
                released.insert(target.get());
            }
        }
        dispose(*element, true);
        for (Element* candidate : released) {
            // The erase succeeds only for elements of the given list that are still waiting, so
            // others are left alone.
            if (!candidate->disposed && !isHeld(*candidate) && held.erase(candidate) > 0) {
                ready.insert(candidate);
            }
        }
    }
}

void ProviderContainer::endSession()
{
    if (!m_buildStack.empty()) {
        throwLogicError(QStringLiteral("A session cannot end within the build of ") +
                        m_buildStack.back()->key);
    }
    // Disposes what is session-scoped now, with its dependents; false when there was nothing.
    const auto disposeRound = [this]() -> bool {
        // The session-scoped holders and, until nothing is added, whatever depends on them.
        QSet<Element*> ending;
        std::vector<std::shared_ptr<Element>> pending;
        for (const std::shared_ptr<Element>& element : std::as_const(m_elements)) {
            if (element->options.sessionScoped) {
                ending.insert(element.get());
                pending.push_back(element);
            }
        }
        while (!pending.empty()) {
            const std::shared_ptr<Element> element = pending.back();
            pending.pop_back();
            // Dependents are found through three kinds of link: watches, listeners with an owner,
            // and recorded reads. Reads are stored on the reader's side, so the whole table is
            // searched for them.
            QSet<Element*> dependents = element->watchers;
            for (const std::shared_ptr<ListenerEntry>& entry : element->listeners) {
                if (entry->active && entry->owner) {
                    dependents.insert(entry->owner);
                }
            }
            for (const std::shared_ptr<Element>& other : std::as_const(m_elements)) {
                const auto read = other->sessionReads.constFind(element.get());
                // The weak pointer tells this holder from an earlier one at the same address.
                if (read != other->sessionReads.cend() && read->lock() == element) {
                    dependents.insert(other.get());
                }
            }
            for (Element* dependent : std::as_const(dependents)) {
                if (!dependent->disposed && !ending.contains(dependent)) {
                    ending.insert(dependent);
                    pending.push_back(dependent->shared_from_this());
                }
            }
        }
        if (ending.isEmpty()) {
            return false;
        }
        const std::vector<std::shared_ptr<Element>> elements = sharedCopies(ending);
        // Parking comes before disposal, because dispose deactivates the listeners it finds.
        for (const std::shared_ptr<Element>& element : elements) {
            parkSubscriptions(*element);
        }
        disposeInOrder(elements);
        return true;
    };
    // A dispose callback may wake work of the ended session that reads a session-scoped holder
    // again: such a holder, made before the next session's state is published, goes as well.
    constexpr int kMaxRounds = 8;
    // The usual end is a round that finds nothing, so one session takes at least two rounds when
    // it had holders. The limit stops callbacks that keep making new ones from looping forever.
    for (int round = 0; round < kMaxRounds; ++round) {
        if (!disposeRound()) {
            scheduleFlush();
            return;
        }
    }
    qCCritical(lcState) << "Session-scoped holders were still made while the session ended";
    scheduleFlush();
}

// Moves active listeners without an owner out of the element, so they survive its disposal. They
// wait under its key, with a copy of the handle that can make the holder again.
void ProviderContainer::parkSubscriptions(Element& element)
{
    std::vector<std::shared_ptr<ListenerEntry>> kept;
    std::vector<std::shared_ptr<ListenerEntry>> outside;
    for (const std::shared_ptr<ListenerEntry>& entry : element.listeners) {
        (entry->active && !entry->owner ? outside : kept).push_back(entry);
    }
    if (outside.empty()) {
        return;
    }
    element.listeners = std::move(kept);
    Parked& parked = m_parked[element.key];
    if (!parked.provider) {
        parked.provider = element.provider->clone();
    }
    for (const std::shared_ptr<ListenerEntry>& entry : outside) {
        entry->target.reset();
        entry->parkedKey = element.key;
        parked.entries.push_back(entry);
    }
}

// Runs from create, so waiting subscriptions move to the new holder whether rebindParked or an
// ordinary use made it. They are queued for tellRebound rather than called while the holder is
// still being handed out.
void ProviderContainer::adoptParked(Element& element)
{
    const auto parked = m_parked.find(element.key);
    if (parked == m_parked.end()) {
        return;
    }
    const std::vector<std::shared_ptr<ListenerEntry>> entries = std::move(parked->entries);
    m_parked.erase(parked);
    for (const std::shared_ptr<ListenerEntry>& entry : entries) {
        if (!entry->active) {
            continue;
        }
        entry->parkedKey.clear();
        entry->target = element.weak_from_this();
        element.listeners.push_back(entry);
        m_rebound.push_back(entry);
    }
    scheduleFlush();
}

void ProviderContainer::rebindParked()
{
    // The keys are copied because making a holder removes its parked record.
    const QStringList keys = m_parked.keys();
    for (const QString& key : keys) {
        const auto parked = m_parked.constFind(key);
        if (parked == m_parked.cend()) {
            continue;
        }
        const bool wanted = std::any_of(parked->entries.cbegin(), parked->entries.cend(),
                                        [](const auto& entry) { return entry->active; });
        // Every subscription was cancelled meanwhile, so the holder is not made just for them.
        if (!wanted) {
            m_parked.erase(parked);
            continue;
        }
        // Shares ownership of the handle: adoptParked erases the record during elementFor, which
        // is still using it.
        const std::shared_ptr<const ProviderBase> provider = parked->provider;
        try {
            elementFor(*provider);
        } catch (...) {
            qCCritical(lcState).noquote()
                << "Making" << key << "for the next session failed:" << describeCurrentException();
            // Its subscriptions end, as when a rebuild fails.
            const auto failed = m_parked.find(key);
            if (failed != m_parked.end()) {
                for (const std::shared_ptr<ListenerEntry>& entry : failed->entries) {
                    entry->active = false;
                    entry->parkedKey.clear();
                }
                m_parked.erase(failed);
            }
        }
    }
}

void ProviderContainer::tellRebound()
{
    // Passes the new holder as if it had changed. Entries queued by these callbacks land in a
    // fresh list and are told in the next flush.
    for (const std::shared_ptr<ListenerEntry>& entry : std::exchange(m_rebound, {})) {
        if (!entry->active || !entry->onChange) {
            continue;
        }
        if (const std::shared_ptr<Element> target = entry->target.lock()) {
            if (!target->disposed) {
                entry->onChange(target->holder.object);
            }
        }
    }
}
