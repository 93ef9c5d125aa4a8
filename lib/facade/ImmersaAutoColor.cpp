// Automatic colour from the video frames, as far as it exists yet: the switch is kept, but there
// is no colour controller, so no frame is processed.
#include <immersa/Immersa.h>

int Immersa::activateAutoColor() {
    autoColor = true;
    return 0;
}

int Immersa::lightFromPicture(unsigned char* frame, int pixelFormat) {
    (void)frame;
    (void)pixelFormat;
    return -1;  // frames are processed only while a colour controller exists
}

int Immersa::setCACalculationRate(int stepX, int stepY) {
    (void)stepX;
    (void)stepY;
    return 0;  // without a controller the steps have nothing to act on
}
