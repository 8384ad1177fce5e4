/*
 * Implements the dispatcher declared in the header. Activation attaches the transport once under
 * its own lock and publishes it through an atomic pointer that the send and query methods read
 * without locking. Deliver holds m_lock while it records the delivering thread and the current
 * key, walks that key's handlers, and then drains clones queued by re-entrant sends. Register and
 * Unregister skip the lock on that thread and use the side set and the inactive marks, so the walk
 * never sees its map change.
 */
#include "ipc/event_dispatcher.h"

namespace pm2 {

EventDispatcher::EventDispatcher(TransportAttacher attacher) : m_attacher(std::move(attacher)) {}

EventDispatcher::~EventDispatcher() {
  // The pointer is cleared before the transport is destroyed, so later loads by the query and send
  // methods see null, not a transport being torn down.
  m_pTransport = nullptr;
  m_transport.reset();
  // Only handlers that still name this dispatcher are cleared; one that has moved to another
  // registry keeps it.
  for (auto& [key, set] : m_handlers)
    for (auto& [handler, active] : set)
      if (handler->Registry() == this) handler->SetRegistry(nullptr);
  for (dtc_EventHandler* handler : m_sideSet)
    if (handler->Registry() == this) handler->SetRegistry(nullptr);
}

bool EventDispatcher::Activate() {
  std::lock_guard<std::mutex> guard(m_activateLock);
  // Once attached, later calls return at once; the lock stops two threads from each running the
  // attacher.
  if (m_transport) return true;
  if (!m_attacher) {
    m_activationError = "No transport to attach";
    return false;
  }
  m_activationError.clear();
  // On failure the attacher may leave its reason in m_activationError, and m_transport stays
  // empty, so the next call tries again.
  m_transport = m_attacher(*this, &m_activationError);
  m_pTransport = m_transport.get();
  return m_transport != nullptr;
}

std::string EventDispatcher::ActivationNote() const {
  EventTransport* t = m_pTransport.load();
  return t ? t->AttachNote() : std::string();
}

bool EventDispatcher::HasSlot() const {
  EventTransport* t = m_pTransport.load();
  return t && t->HasSlot();
}

int EventDispatcher::OwnSlot() const {
  EventTransport* t = m_pTransport.load();
  return t ? t->OwnSlot() : -1;
}

bool EventDispatcher::SendEvent(dtc_EventBase& event) {
  if (event.IsRemote()) {
    EventTransport* t = m_pTransport.load();
    return t && t->HasSlot() && t->Send(event);
  }
  return Deliver(event);
}

bool EventDispatcher::SendToEveryPeer(dtc_EventBase& event) {
  EventTransport* t = m_pTransport.load();
  return event.IsRemote() && t && t->HasSlot() && t->SendToEveryPeer(event);
}

bool EventDispatcher::TrySendEvent(dtc_EventBase& event) {
  EventTransport* t = m_pTransport.load();
  // A negative destination (every peer) is refused here; SendToEveryPeer handles those.
  return event.IsRemote() && event.GetDestination() >= 0 && t && t->HasSlot() && t->TrySend(event);
}

bool EventDispatcher::OnDeliveringThread() const {
  return m_delivering.load() && m_deliveringThread.load() == std::this_thread::get_id();
}

bool EventDispatcher::Register(dtc_EventHandler& handler) {
  std::unique_lock<std::mutex> lock(m_lock, std::defer_lock);
  // On the delivering thread Deliver already holds m_lock, and locking a std::mutex again there
  // would deadlock.
  if (!OnDeliveringThread()) lock.lock();
  EventKey key = handler.GetKey();
  HandlerSet& set = m_handlers[key];
  bool added;
  // During delivery of this key the handler waits in the side set, unless the set already holds
  // it, even as an inactive entry.
  if (m_delivering && key == m_currentKey)
    added = !set.count(&handler) && m_sideSet.insert(&handler).second;
  else
    added = set.emplace(&handler, true).second;
  if (added) handler.SetRegistry(this);
  return added;
}

bool EventDispatcher::Unregister(dtc_EventHandler& handler) {
  std::unique_lock<std::mutex> lock(m_lock, std::defer_lock);
  if (!OnDeliveringThread()) lock.lock();
  EventKey key = handler.GetKey();
  // A handler that has left forgets this registry, so its destructor does
  // not come back to a dispatcher that may be gone by then.
  auto left = [&handler, this] {
    if (handler.Registry() == this) handler.SetRegistry(nullptr);
    return true;
  };
  // A side-set handler is not in the map yet, so erasing it from the side set is all it takes.
  if (m_delivering && key == m_currentKey && m_sideSet.erase(&handler)) return left();
  auto setIt = m_handlers.find(key);
  if (setIt == m_handlers.end()) return false;
  auto it = setIt->second.find(&handler);
  // An inactive entry was already unregistered during this delivery, so it counts as absent.
  if (it == setIt->second.end() || !it->second) return false;
  if (m_delivering)
    it->second = false;
  else
    setIt->second.erase(it);
  return left();
}

bool EventDispatcher::Deliver(dtc_EventBase& event) {
  if (OnDeliveringThread()) {
    // A re-entrant delivery is cloned and run by the outer loop below, after the current event.
    m_cloneQueue.push_back(event.Clone());
    return false;
  }
  std::lock_guard<std::mutex> guard(m_lock);
  m_currentKey = event.GetKey();
  m_deliveringThread = std::this_thread::get_id();
  m_delivering = true;
  m_sideSet.clear();
  DeliverToHandlers(event);
  while (!m_cloneQueue.empty()) {
    std::unique_ptr<dtc_EventBase> clone = std::move(m_cloneQueue.front());
    m_cloneQueue.pop_front();
    m_currentKey = clone->GetKey();
    m_sideSet.clear();
    DeliverToHandlers(*clone);
  }
  m_delivering = false;
  m_deliveringThread = std::thread::id();
  return true;
}

void EventDispatcher::CallHandler(dtc_EventBase& event, dtc_EventHandler& handler) {
  // A handler that throws must not stop the others or leave the dispatcher
  // in its delivering state; the exception has nowhere useful to go.
  try {
    event.DispatchTo(handler);
  } catch (...) {
  }
}

void EventDispatcher::DeliverToHandlers(dtc_EventBase& event) {
  auto setIt = m_handlers.find(m_currentKey);
  if (setIt == m_handlers.end()) return;
  // Handlers on this thread only mark entries or fill the side set, so the
  // walk's iterators stay valid.
  for (auto& [handler, active] : setIt->second)
    if (active) CallHandler(event, *handler);
  PurgeInactiveHandlers();
  // A handler from the side set is made active in the map before it is called. If it unregisters
  // from inside its call, it is only marked, and the purge below erases it. Handlers it registers
  // join the side set and still get this event.
  while (!m_sideSet.empty()) {
    dtc_EventHandler* handler = *m_sideSet.begin();
    m_sideSet.erase(m_sideSet.begin());
    m_handlers[m_currentKey][handler] = true;
    CallHandler(event, *handler);
  }
  PurgeInactiveHandlers();
}

void EventDispatcher::PurgeInactiveHandlers() {
  // Every key is purged, because an unregistration during delivery marks entries under any key,
  // not only the current one.
  for (auto& [key, set] : m_handlers)
    std::erase_if(set, [](const auto& entry) { return !entry.second; });
}

}  // namespace pm2
