// The numbers of the animatable properties; each class handles the ones
// that apply to it and ignores the rest.
#pragma once

namespace m3g {

enum AnimationProperty : int {
    ALPHA = 256,
    AMBIENT_COLOR = 257,
    COLOR = 258,
    CROP = 259,
    DENSITY = 260,
    DIFFUSE_COLOR = 261,
    EMISSIVE_COLOR = 262,
    FAR_DISTANCE = 263,
    FIELD_OF_VIEW = 264,
    INTENSITY = 265,
    MORPH_WEIGHTS = 266,
    NEAR_DISTANCE = 267,
    ORIENTATION = 268,
    PICKABILITY = 269,
    SCALE = 270,
    SHININESS = 271,
    SPECULAR_COLOR = 272,
    SPOT_ANGLE = 273,
    SPOT_EXPONENT = 274,
    TRANSLATION = 275,
    VISIBILITY = 276,
};

} // namespace m3g
