/*
 * Plays one randomly picked clip from Sounds through the audio source on each collision, and does
 * nothing when there is no source or no clip.
 */
#include "items/bound_fx.h"

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_COMPONENT(BoundFX, Component) { type.fields<&Self::Audiosource, &Self::Sounds>(); }

void BoundFX::Awake() { GetComponentUnlessSet(Audiosource); }

void BoundFX::OnCollisionEnter(const Collision&) {
  AudioSource* source = Audiosource.get();
  if (!source || Sounds.empty()) return;
  source->PlayOneShot(Sounds[static_cast<size_t>(world().random.Range(0, static_cast<int>(Sounds.size())))], 1);
}

}  // namespace norvo
