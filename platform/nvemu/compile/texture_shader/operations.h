#pragma once

// Every texture shader operation with the properties the state rules and the program generator
// both go by, so that the two cannot count different sets.

#include <GL/gl.h>
#include <GL/glext.h>

namespace nvemu {

// How an offset operation offsets its coordinates: by the previous result's DsDt, then also
// scaling its fetch by the previous magnitude, or by a HILO previous result.
enum class Offset : unsigned char { None, Plain, Scaled, Hilo };

struct TextureOperation {
    GLenum operation;
    int revision;       // the extension revision that names it (1, 2 or 3)
    GLenum target;      // the texture it fetches from, GL_NONE for none
    bool dotProduct;    // takes the dot product of its coordinates with a previous result
    bool givesColour;   // its shader result is a colour (a later stage may read it)
    int firstUnit;      // it needs the results of this many units before it
    bool notInLastUnit; // a later unit completes it
    Offset offset;      // offsets its coordinates by a previous result, and how
    bool projective;    // an offset operation that divides its coordinates by q
    bool dependent;     // a dependent lookup: its coordinates are a previous colour result

    // It reads its previous texture input's result.
    constexpr bool ReadsPrevious() const {
        return dependent || dotProduct || offset != Offset::None;
    }
};

inline constexpr TextureOperation kTextureOperations[] = {
    {GL_NONE, 1, GL_NONE, false, false, 0, false, Offset::None, false, false},
    {GL_TEXTURE_1D, 1, GL_TEXTURE_1D, false, true, 0, false, Offset::None, false, false},
    {GL_TEXTURE_2D, 1, GL_TEXTURE_2D, false, true, 0, false, Offset::None, false, false},
    {GL_TEXTURE_RECTANGLE_NV, 1, GL_TEXTURE_RECTANGLE_NV, false, true, 0, false, Offset::None,
     false, false},
    {GL_TEXTURE_CUBE_MAP_ARB, 1, GL_TEXTURE_CUBE_MAP_ARB, false, true, 0, false, Offset::None,
     false, false},
    {GL_PASS_THROUGH_NV, 1, GL_NONE, false, true, 0, false, Offset::None, false, false},
    {GL_CULL_FRAGMENT_NV, 1, GL_NONE, false, false, 0, false, Offset::None, false, false},
    {GL_OFFSET_TEXTURE_2D_NV, 1, GL_TEXTURE_2D, false, true, 1, false, Offset::Plain, false, false},
    {GL_OFFSET_TEXTURE_2D_SCALE_NV, 1, GL_TEXTURE_2D, false, true, 1, false, Offset::Scaled, false,
     false},
    {GL_OFFSET_TEXTURE_RECTANGLE_NV, 1, GL_TEXTURE_RECTANGLE_NV, false, true, 1, false,
     Offset::Plain, false, false},
    {GL_OFFSET_TEXTURE_RECTANGLE_SCALE_NV, 1, GL_TEXTURE_RECTANGLE_NV, false, true, 1, false,
     Offset::Scaled, false, false},
    {GL_DEPENDENT_AR_TEXTURE_2D_NV, 1, GL_TEXTURE_2D, false, true, 1, false, Offset::None, false,
     true},
    {GL_DEPENDENT_GB_TEXTURE_2D_NV, 1, GL_TEXTURE_2D, false, true, 1, false, Offset::None, false,
     true},
    {GL_DOT_PRODUCT_NV, 1, GL_NONE, true, false, 1, true, Offset::None, false, false},
    {GL_DOT_PRODUCT_DEPTH_REPLACE_NV, 1, GL_NONE, true, false, 2, false, Offset::None, false,
     false},
    {GL_DOT_PRODUCT_TEXTURE_2D_NV, 1, GL_TEXTURE_2D, true, true, 2, false, Offset::None, false,
     false},
    {GL_DOT_PRODUCT_TEXTURE_RECTANGLE_NV, 1, GL_TEXTURE_RECTANGLE_NV, true, true, 2, false,
     Offset::None, false, false},
    {GL_DOT_PRODUCT_TEXTURE_CUBE_MAP_NV, 1, GL_TEXTURE_CUBE_MAP_ARB, true, true, 3, false,
     Offset::None, false, false},
    {GL_DOT_PRODUCT_DIFFUSE_CUBE_MAP_NV, 1, GL_TEXTURE_CUBE_MAP_ARB, true, true, 2, true,
     Offset::None, false, false},
    {GL_DOT_PRODUCT_REFLECT_CUBE_MAP_NV, 1, GL_TEXTURE_CUBE_MAP_ARB, true, true, 3, false,
     Offset::None, false, false},
    {GL_DOT_PRODUCT_CONST_EYE_REFLECT_CUBE_MAP_NV, 1, GL_TEXTURE_CUBE_MAP_ARB, true, true, 3, false,
     Offset::None, false, false},
    {GL_TEXTURE_3D, 2, GL_TEXTURE_3D, false, true, 0, false, Offset::None, false, false},
    {GL_DOT_PRODUCT_TEXTURE_3D_NV, 2, GL_TEXTURE_3D, true, true, 3, false, Offset::None, false,
     false},
    {GL_OFFSET_PROJECTIVE_TEXTURE_2D_NV, 3, GL_TEXTURE_2D, false, true, 1, false, Offset::Plain,
     true, false},
    {GL_OFFSET_PROJECTIVE_TEXTURE_2D_SCALE_NV, 3, GL_TEXTURE_2D, false, true, 1, false,
     Offset::Scaled, true, false},
    {GL_OFFSET_PROJECTIVE_TEXTURE_RECTANGLE_NV, 3, GL_TEXTURE_RECTANGLE_NV, false, true, 1, false,
     Offset::Plain, true, false},
    {GL_OFFSET_PROJECTIVE_TEXTURE_RECTANGLE_SCALE_NV, 3, GL_TEXTURE_RECTANGLE_NV, false, true, 1,
     false, Offset::Scaled, true, false},
    {GL_OFFSET_HILO_TEXTURE_2D_NV, 3, GL_TEXTURE_2D, false, true, 1, false, Offset::Hilo, false,
     false},
    {GL_OFFSET_HILO_TEXTURE_RECTANGLE_NV, 3, GL_TEXTURE_RECTANGLE_NV, false, true, 1, false,
     Offset::Hilo, false, false},
    {GL_OFFSET_HILO_PROJECTIVE_TEXTURE_2D_NV, 3, GL_TEXTURE_2D, false, true, 1, false, Offset::Hilo,
     true, false},
    {GL_OFFSET_HILO_PROJECTIVE_TEXTURE_RECTANGLE_NV, 3, GL_TEXTURE_RECTANGLE_NV, false, true, 1,
     false, Offset::Hilo, true, false},
    {GL_DEPENDENT_HILO_TEXTURE_2D_NV, 3, GL_TEXTURE_2D, false, true, 1, false, Offset::None, false,
     true},
    {GL_DEPENDENT_RGB_TEXTURE_3D_NV, 3, GL_TEXTURE_3D, false, true, 1, false, Offset::None, false,
     true},
    {GL_DEPENDENT_RGB_TEXTURE_CUBE_MAP_NV, 3, GL_TEXTURE_CUBE_MAP_ARB, false, true, 1, false,
     Offset::None, false, true},
    {GL_DOT_PRODUCT_PASS_THROUGH_NV, 3, GL_NONE, true, true, 1, false, Offset::None, false, false},
    {GL_DOT_PRODUCT_TEXTURE_1D_NV, 3, GL_TEXTURE_1D, true, true, 1, false, Offset::None, false,
     false},
    {GL_DOT_PRODUCT_AFFINE_DEPTH_REPLACE_NV, 3, GL_NONE, true, false, 1, false, Offset::None, false,
     false},
};

// The row of `operation`, null for a value that names none.
inline const TextureOperation* FindTextureOperation(GLenum operation) {
    for (const TextureOperation& row : kTextureOperations) {
        if (row.operation == operation) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace nvemu
