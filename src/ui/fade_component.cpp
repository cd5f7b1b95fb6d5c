#include "ui/fade_component.h"

#include <algorithm>

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"
#include "platform/replication/network_connection.h"
#include "platform/replication/network_peer.h"
#include "platform/ui/gui.h"

namespace norvo {

NORVO_COMPONENT(FadeComponent, Component) {
  type.fields<&Self::BG, &Self::LoadingBG, &Self::Alpha, &Self::alphaTarget, &Self::Delay>()
      .methods<static_cast<void (Self::*)(float, float, float)>(&Self::Fade),
               static_cast<void (Self::*)(float, float)>(&Self::Fade)>();
}

void FadeComponent::Fade(float start, float end, float delay) {
  Alpha = start;
  alphaTarget = end;
  Delay = delay;
}

// Real time: a fade over a paused game still finishes.
void FadeComponent::Update() {
  const float t = std::clamp(Delay * world().time.unscaledDeltaTime, 0.0f, 1.0f);
  Alpha += (alphaTarget - Alpha) * t;
}

bool FadeComponent::joining() const {
  const NetworkPeer* peer = world().findService<NetworkPeer>();
  if (!peer || peer->isServer() || !peer->isClient()) return false;
  // Only once the host has answered: while the connection is still being tried, the connecting
  // page (with its Cancel) stays in sight instead of a blank screen.
  const NetworkConnection* toServer = peer->clientConnection();
  return toServer && toServer->isConnected && !toServer->isReady;
}

void FadeComponent::OnGUI() {
  GUI::SetDepth(1);
  const InputService& input = world().service<InputService>();
  const Rect screen(0, 0, static_cast<float>(input.screenWidth()), static_cast<float>(input.screenHeight()));
  if (Alpha > 0.01f) {
    GUI::SetColor(Color{1, 1, 1, Alpha});
    GUI::DrawTexture(screen, BG.name());
    GUI::SetColor(Color::white());
  }
  if (joining()) GUI::DrawTexture(screen, LoadingBG.name());
}

}  // namespace norvo
