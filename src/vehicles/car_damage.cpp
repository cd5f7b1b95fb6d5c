#include "vehicles/car_damage.h"

#include <algorithm>
#include <cmath>

#include "characters/character_system.h"
#include "characters/damage_package.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "vehicles/car.h"
#include "vehicles/character_driver.h"
#include "vehicles/seat.h"

namespace norvo {

NORVO_COMPONENT(CarDamage, Component) {
  type.fields<&Self::ClashSound, &Self::ClashDamage, &Self::Root, &Self::VelocityThreshold>()
      .nonNegative<&Self::VelocityThreshold>();
}

namespace {

constexpr uint8_t kRamDamageType = 3;

// The player id of whoever sits in the car's first seat, -1 for nobody.
int DriverNetID(const Car& car) {
  const Seat* seat = car.Seats.empty() ? nullptr : car.Seats.front().get();
  const CharacterDriver* driver = seat && seat->PassengerID != -1 ? seat->passenger.get() : nullptr;
  const CharacterSystem* c = driver ? driver->character.get() : nullptr;
  return c ? c->NetID : -1;
}

}  // namespace

void CarDamage::Awake() {
  if (!Root) Root = Ref<Car>(transform().root().object().GetComponent<Car>());
}

void CarDamage::OnTriggerEnter(Collider& other) {
  Car* car = Root.get();
  Rigidbody* body = car ? car->GetComponent<Rigidbody>() : nullptr;
  if (!body || other.isTrigger) return;
  SceneObject& struck = other.transform().root().object();
  if (&struck == &car->object()) return;
  const uint64_t frame = world().time.frameCount;
  if (*lastStruck_ == &struck && *lastStruckFrame_ == frame) return;
  *lastStruck_ = &struck;
  *lastStruckFrame_ = frame;

  const Vec3 velocity = body->velocity();
  const float speed = velocity.magnitude();
  if (AudioSource* source = car->Audiosource.get(); source && ClashSound && speed > VelocityThreshold)
    source->PlayOneShot(ClashSound, 1);
  DamagePackage pack;
  pack.Position = transform().position();
  pack.Direction = velocity * 2;
  pack.Normal = velocity.normalized();
  pack.Damage = static_cast<uint8_t>(std::min(255.0f, std::trunc(speed * ClashDamage)));
  pack.ID = DriverNetID(*car);
  pack.Team = 0;
  pack.DamageType = kRamDamageType;
  struck.SendMessage("DirectDamage", {std::any(pack)});
}

}  // namespace norvo
