/*
 * Gives the byte sizes of formats and the arithmetic and comparison of 4 by 4 matrices, as plain
 * functions without shared state.
 */
#include "platform/gpu/gpu_types.h"

namespace Platform::Gpu
{
uint32_t bytesPerElement(Format format)
{
    // Without a default label, compilers can warn about a format missing here; values outside the
    // enum end at 0.
    switch (format)
    {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
    case Format::D24S8:
    case Format::Index32:
        return 4;
    case Format::R8G8B8:
        return 3;
    case Format::D16:
    case Format::Index16:
        return 2;
    case Format::A8:
    case Format::L8:
        return 1;
    case Format::Unknown:
        break;
    }
    return 0;
}

Matrix Matrix::identity()
{
    return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

bool sameBits(const Matrix& a, const Matrix& b)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (!sameBits(a.m[row][column], b.m[row][column]))
                return false;
    return true;
}

// With row vectors the left factor applies first: v * (A * B) equals (v * A) * B.
Matrix Matrix::operator*(const Matrix& other) const
{
    Matrix result{};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += m[row][k] * other.m[k][column];
            result.m[row][column] = sum;
        }
    return result;
}
}
