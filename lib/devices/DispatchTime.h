// The time the drivers receive: the media time to the nearest tenth of a second.
#ifndef IMMERSA_DEVICES_DISPATCHTIME_H
#define IMMERSA_DEVICES_DISPATCHTIME_H

namespace immersa {

// Halves go away from zero: 1.25 gives 1.3, -0.05 gives -0.1, -0.04 gives -0.0.
double roundToTenth(double t);

}  // namespace immersa

#endif
