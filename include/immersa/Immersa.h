// The host's entry point into ImmersaLib. A host includes this header and links ImmersaLib.
// The version below is the one place the project's version is defined; the build reads it here.
#ifndef IMMERSA_IMMERSA_H
#define IMMERSA_IMMERSA_H

#define IMMERSA_VERSION_MAJOR 0
#define IMMERSA_VERSION_MINOR 1
#define IMMERSA_VERSION_PATCH 0

#endif
