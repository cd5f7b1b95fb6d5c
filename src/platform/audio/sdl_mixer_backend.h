#pragma once
// The client's audio back-end: SDL mixer opens the sound device and decodes clips; the voices
// are mixed here so that pitch (playback rate), distance attenuation and panning follow the
// game every frame. Client builds only.
namespace norvo {

class World;

// Makes the SDL mixer the world's audio back-end. False (keeping the recorder, with a log line)
// when no sound device can be opened.
bool UseSdlMixerAudio(World& world);

}  // namespace norvo
