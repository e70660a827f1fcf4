// GSMatrix: a dense matrix of doubles of at most 4 x 4, on its caller's stack, with product,
// transpose, determinant, cofactors and an inverse that falls back to the least-squares
// pseudo-inverse. Used for colour-matrix fits and white-balance adaptation of RAW files.
#pragma once

#include <cstddef>
#include <type_traits>

class GSMatrix {
public:
    static constexpr std::size_t MaxSize = 4;

    GSMatrix() = default;
    virtual ~GSMatrix() = default;
    GSMatrix(const GSMatrix&) = default;
    GSMatrix& operator=(const GSMatrix&) = default;

    // Both sizes 1 to 4, else false and nothing changes. All values become 0, a square
    // matrix becomes the identity.
    bool Resize(std::size_t rows, std::size_t columns);

    // All rows x columns values in row order; any arithmetic type converts to double. Extra
    // values are ignored, missing ones leave their elements as they were.
    template <typename... Rest>
    void SetValues(double first, Rest... rest)
    {
        static_assert((std::is_arithmetic_v<Rest> && ...), "matrix values are numbers");
        const double given[] = {first, static_cast<double>(rest)...};
        Assign(given, 1 + sizeof...(Rest));
    }

    double& at(std::size_t row, std::size_t column) { return values[row * columns + column]; }
    double at(std::size_t row, std::size_t column) const { return values[row * columns + column]; }

    // this x other: rows x other.columns; the caller keeps columns == other.rows.
    GSMatrix Multiply(const GSMatrix& other) const;
    GSMatrix Transpose() const;
    // 0 for a matrix that is not square.
    double Determinant() const;
    // The square matrix of cofactors (1 x 1: the matrix (1)).
    GSMatrix Cofactors() const;

    // The inverse; when the determinant is below 1e-12 in magnitude, the least-squares
    // pseudo-inverse (columns x rows). False, with `out` untouched, for a matrix without full
    // rank, which has neither.
    bool Inverse(GSMatrix& out) const;

    double values[MaxSize * MaxSize] = {};
    std::size_t rows = 0;
    std::size_t columns = 0;

private:
    void Assign(const double* given, std::size_t count);
    GSMatrix Minor(std::size_t row, std::size_t column) const;
    std::size_t Rank() const;
    bool GaussJordanInverse(GSMatrix& out) const;
};
