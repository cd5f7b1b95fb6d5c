#pragma once
// Where the server believes a remote player's character stands. The owner's machine moves the
// character and sends its transform; the server takes a claimed position only when the character
// could have got there: a credit of metres that grows with the time since the last accepted move
// at the character's own top speed (its body state's, with its motor's preset), a little more,
// and is spent by each move. A loss or a delay on the way only lets the credit grow, so an
// honest player is not put back; a move beyond the credit is not taken, and the owner is put
// back at the position the server holds.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/math/vector.h"

namespace norvo {

class CharacterSystem;

// What carries a character's body: its feet (checked), or a ladder, a vehicle, the plane — each
// moves it its own way, and whoever puts it there sets this on the server and back to Feet.
enum class Mover : uint8_t { Feet, Ladder, Vehicle, Plane };

class MovementCheck {
 public:
  struct Verdict {
    bool accepted = true;
    Vec3 position;  // refused: where the server holds the character
  };
  // The claim of the character's owner that it stands at `claimed` at `now`.
  Verdict Check(const CharacterSystem& character, Vec3 claimed, double now);
  // The server put the character there itself (a spawn, a load it applied, a seat left).
  void Reset(Vec3 at, double now);
  // The owner may next appear at any of these points, a spawn point it chose for a respawn.
  void AllowArrival(std::vector<Vec3> points);
  // The position the server holds, once it has one.
  std::optional<Vec3> held() const;
  // Whether a refusal at `now` should be logged and answered: at most once a second for the log,
  // and a few times a second for the put-back call, not per message.
  bool LogDue(double now);
  bool PutBackDue(double now);

  // The fastest a body may move on its feet, metres a second: the body state's sprint speed
  // times the motor's largest direction speed. Also the one before a change of body state, for a
  // moment, as the owner hears of the change only after the server.
  static float TopSpeed(const CharacterSystem& character);

  static constexpr float kSpeedTolerance = 1.25f;  // times the top speed
  static constexpr float kCreditSeconds = 2;       // the credit keeps at most this long a run
  static constexpr float kSlackMetres = 1;         // a step, whatever the time
  static constexpr float kJumpSpeed = 9;           // metres a second upward beyond the ground's slope
  static constexpr float kArrivalReach = 2;        // around an allowed arrival point

 private:
  struct Credit {
    float metres = 0;
    void Grow(float rate, float dt);
    bool Spend(float distance);
  };
  bool started_ = false;
  Vec3 held_;
  double heldAt_ = 0;
  Credit across_, up_, down_;
  float lastTopSpeed_ = 0;
  double topSpeedChangedAt_ = -100;
  float formerTopSpeed_ = 0;
  std::vector<Vec3> arrivals_;
  double loggedAt_ = -100;
  double putBackAt_ = -100;
};

}  // namespace norvo
