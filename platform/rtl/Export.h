#pragma once
// Marks a plug-in's exported entry points: C names, visible from the shared object.
#define KORVA_EXPORT extern "C" __attribute__((visibility("default")))
