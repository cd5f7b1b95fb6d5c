#pragma once
// A networked door: the server toggles it for the right key, at most once per Cooldown; every
// machine (a late joiner at its start too) sets the animator's "IsOpen", plays the door's sound
// and swings the door leaf, if it has one, toward its open or closed angle.
#include <string>

#include "platform/animation/animator.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/replication/network_behaviour.h"

namespace norvo {

class DoorFrame : public NetworkBehaviour {
 public:
  Ref<Animator> animator;         // its own when not set
  bool IsOpen = false;            // synchronised, hook OnDoorOpen
  float timeTemp = 0;             // time of the last toggle
  float Cooldown = 0.5f;          // seconds
  std::string DoorKey;            // the key that toggles it
  Ref<AudioSource> audioSource;   // its own when not set
  AudioClip SoundOpen;            // played on every change
  // The swinging part: it turns about its vertical axis to OpenAngle degrees when open, at
  // SwingSpeed degrees per second; its closed orientation is the one it starts with.
  Ref<SceneObject> Leaf;
  float OpenAngle = 90;
  float SwingSpeed = 180;

  void Awake() override;
  void OnStartClient() override;
  void Update() override;

  // Server: toggles the door when `key` is its key and the cooldown is over.
  void AccessDoor(std::string key);
  void OnDoorOpen(bool open);
  // The leaf's current angle from closed, in degrees.
  float LeafAngle() const { return *leafAngle_; }

 private:
  PerInstance<Quat> leafClosed_;
  PerInstance<float> leafAngle_;
  // The leaf's rotation as last set, and the angle it stood for: a level's many resting doors
  // would otherwise compose the very same rotation every frame.
  struct LeafSet {
    bool made = false;
    float angle = 0;
    Quat rotation;
  };
  PerInstance<LeafSet> leafSet_;
};

}  // namespace norvo
