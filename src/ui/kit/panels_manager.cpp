#include "ui/kit/panels_manager.h"

#include "platform/animation/animator.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/replication/network_peer.h"

namespace norvo {

NORVO_COMPONENT(PanelInstance, Component) {
  type.fields<&Self::LockMouse, &Self::KeepsPause>().methods<&Self::Closed>();
}

NORVO_COMPONENT(PanelsManager, Component) {
  type.fields<&Self::Pages>()
      .methods<&Self::OpenPanelByName, &Self::OpenPanelByNameNoPreviousSave, &Self::TogglePanelByName,
               &Self::ClosePanelByName, &Self::CloseAllPanels, &Self::DisableAllPanels, &Self::OpenPreviousPanel>();
}

// A game that other machines share runs on: stopping the host's clock would stop every peer's
// match, and a client's clock does not drive its host's. A host is alone while the only
// connection it serves is its own.
bool GameMayPause(World& world) {
  const NetworkPeer* peer = world.findService<NetworkPeer>();
  if (!peer) return true;
  if (peer->isServer()) return peer->connections().size() <= 1;
  return !peer->isClient();
}

// ---- the page ----

Animator* PanelInstance::liveAnimator() const {
  Animator* animator = GetComponent<Animator>();
  return animator && animator->isActiveAndEnabled() ? animator : nullptr;
}

void PanelInstance::Awake() {
  if (Animator* animator = GetComponent<Animator>()) {
    hasAnimator = true;
    runtimeAnim = animator->controller;
  }
}

// A closing page with an animator stays up for its close animation; the switcher takes it down
// once the animation reports Closed.
void PanelInstance::OpenPanel(bool active) {
  isClosed = !active;
  if (active) object().SetActive(true);
  Animator* animator = liveAnimator();
  if (animator) animator->SetBool("Open", active);
  if (!active && !animator) object().SetActive(false);
}

void PanelInstance::Closed() { isClosed = true; }

// A fresh animator at every opening starts the open animation from its beginning.
void PanelInstance::OnDisable() {
  if (Animator* animator = GetComponent<Animator>()) Destroy(animator);
}

void PanelInstance::OnEnable() {
  if (!hasAnimator) return;
  Animator* animator = GetComponent<Animator>();
  if (animator && !animator->destroyed()) return;
  if ((animator = object().AddComponent<Animator>())) {
    animator->controller = runtimeAnim;
    animator->SetBool("Open", !isClosed);
  }
}

// ---- the switcher ----

PanelInstance* PanelsManager::page(SceneObject* object) const {
  if (!object) return nullptr;
  if (auto* instance = object->GetComponent<PanelInstance>()) return instance;
  return object->AddComponent<PanelInstance>();
}

Ref<PanelsManager>& MenuPages::Of(World& world) {
  struct Slot {
    Ref<PanelsManager> menu;
  };
  return world.local<Slot>().menu;
}

void PanelsManager::Awake() {
  if (!Pages.empty())
    if (PanelInstance* first = page(Pages.front().get())) OpenPanel(*first);
}

void PanelsManager::Start() {
  for (const Ref<SceneObject>& object : Pages) page(object.get());
}

PanelInstance* PanelsManager::FindPanel(std::string_view name) const {
  for (const Ref<SceneObject>& object : Pages)
    if (SceneObject* o = object.get(); o && o->name == name) return page(o);
  return nullptr;
}

void PanelsManager::show(PanelInstance& page) {
  page.isClosed = false;
  page.object().SetActive(true);
  if (Animator* animator = page.GetComponent<Animator>(); animator && animator->isActiveAndEnabled())
    animator->SetBool("Open", true);
}

void PanelsManager::OpenPanel(PanelInstance& page) {
  page.PanelBefore = currentPanel;
  currentPanel = Ref<PanelInstance>(&page);
  *keepingPause_ = page.KeepsPause || page.object().name == kPauseMenuPage;
  CloseAllPanels();
  *keepingPause_ = false;
  show(page);
}

void PanelsManager::OpenPanelByName(std::string name) {
  if (PanelInstance* found = FindPanel(name)) OpenPanel(*found);
}

void PanelsManager::OpenPanelByNameNoPreviousSave(std::string name) {
  PanelInstance* found = FindPanel(name);
  if (!found) return;
  currentPanel = Ref<PanelInstance>(found);
  CloseAllPanels();
  show(*found);
}

// Only a pause menu that really opens stops the clock: a missing page must not freeze the game
// with nothing on the screen to let it go again.
bool PanelsManager::TogglePanelByName(std::string name) {
  PanelInstance* found = FindPanel(name);
  if (!found) return false;
  if (found->object().activeSelf()) {
    ClosePanel(*found);
    return false;
  }
  OpenPanel(*found);
  if (name == kPauseMenuPage) pause();
  return true;
}

void PanelsManager::pause() {
  Time& time = world().time;
  if (*holdsPause_ || time.timeScale == 0 || !GameMayPause(world())) return;
  *pausedTimeScale_ = time.timeScale;
  *holdsPause_ = true;
  time.timeScale = 0;
}

// However the pause menu goes away (its own toggle, Resume, another page opened over it), the
// game runs again at the speed it had; a page of its own (KeepsPause) carries the pause on.
void PanelsManager::tellToClose(PanelInstance& page) {
  page.OpenPanel(false);
  if (*holdsPause_ && !*keepingPause_ && (page.KeepsPause || page.object().name == kPauseMenuPage)) {
    world().time.timeScale = *pausedTimeScale_;
    *holdsPause_ = false;
  }
}

void PanelsManager::ClosePanel(PanelInstance& page) {
  currentPanel = {};
  tellToClose(page);
  startDelayedDisable(page);
}

void PanelsManager::ClosePanelByName(std::string name) {
  if (PanelInstance* found = FindPanel(name)) ClosePanel(*found);
}

void PanelsManager::CloseAllPanels() {
  for (const Ref<SceneObject>& object : Pages) {
    PanelInstance* p = page(object.get());
    if (!p) continue;
    const bool wasUp = p->object().activeSelf() && p->enabled();
    tellToClose(*p);
    if (wasUp) startDelayedDisable(*p);
  }
}

void PanelsManager::DisableAllPanels() {
  for (const Ref<SceneObject>& object : Pages)
    if (SceneObject* o = object.get()) o->SetActive(false);
}

void PanelsManager::CloseAllPanelsInTheScene(World& world) {
  for (PanelsManager* switcher : world.FindObjectsOfType<PanelsManager>()) switcher->CloseAllPanels();
}

bool PanelsManager::IsPanelOpened(std::string_view name) const {
  PanelInstance* found = FindPanel(name);
  return found && found->object().activeSelf();
}

void PanelsManager::OpenPreviousPanel() {
  if (PanelInstance* target = setPreviousPanel.get()) {
    CloseAllPanels();
    show(*target);
    currentPanel = setPreviousPanel;
    setPreviousPanel = {};
    return;
  }
  PanelInstance* current = currentPanel.get();
  PanelInstance* before = current ? current->PanelBefore.get() : nullptr;
  if (!before) return;
  CloseAllPanels();
  show(*before);
  currentPanel = Ref<PanelInstance>(before);
  PanelInstance* beforeThat = before->PanelBefore.get();
  world().log().Warning("jiesuan9990000 " + (beforeThat ? beforeThat->object().name : std::string()));
}

// ---- the delayed disable ----

void PanelsManager::startDelayedDisable(PanelInstance& page) {
  page.isClosed = false;
  Animator* animator = page.GetComponent<Animator>();
  if (!animator || !animator->isActiveAndEnabled()) {
    page.object().SetActive(false);
    return;
  }
  StartCoroutine(DisableWhenClosed(Ref<PanelInstance>(&page)));
}

Routine PanelsManager::DisableWhenClosed(Ref<PanelInstance> page) {
  while (page && !page->isClosed) co_await EndOfFrame{};
  // Opened again while it was closing: it stays.
  if (page && currentPanel.get() != page.get()) page->object().SetActive(false);
}

}  // namespace norvo
