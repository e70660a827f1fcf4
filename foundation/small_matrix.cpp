#include "foundation/small_matrix.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double SingularDeterminant = 1e-12;
// Pivots below this share of the largest element count as zero when the rank is taken.
constexpr double RankTolerance = 1e-12;

} // namespace

bool GSMatrix::Resize(std::size_t newRows, std::size_t newColumns)
{
    if (newRows < 1 || newRows > MaxSize || newColumns < 1 || newColumns > MaxSize)
        return false;
    rows = newRows;
    columns = newColumns;
    std::fill(values, values + MaxSize * MaxSize, 0.0);
    if (rows == columns)
        for (std::size_t i = 0; i < rows; ++i)
            at(i, i) = 1.0;
    return true;
}

void GSMatrix::Assign(const double* given, std::size_t count)
{
    std::copy(given, given + std::min(count, rows * columns), values);
}

GSMatrix GSMatrix::Multiply(const GSMatrix& other) const
{
    GSMatrix result;
    if (!result.Resize(rows, other.columns))
        return result;
    for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t j = 0; j < other.columns; ++j) {
            double sum = 0.0;
            for (std::size_t k = 0; k < columns && k < other.rows; ++k)
                sum += at(i, k) * other.at(k, j);
            result.at(i, j) = sum;
        }
    return result;
}

GSMatrix GSMatrix::Transpose() const
{
    GSMatrix result;
    if (!result.Resize(columns, rows))
        return result;
    for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t j = 0; j < columns; ++j)
            result.at(j, i) = at(i, j);
    return result;
}

GSMatrix GSMatrix::Minor(std::size_t row, std::size_t column) const
{
    GSMatrix minor;
    minor.Resize(rows - 1, columns - 1);
    for (std::size_t i = 0, mi = 0; i < rows; ++i) {
        if (i == row)
            continue;
        for (std::size_t j = 0, mj = 0; j < columns; ++j)
            if (j != column)
                minor.at(mi, mj++) = at(i, j);
        ++mi;
    }
    return minor;
}

double GSMatrix::Determinant() const
{
    if (rows != columns || rows == 0)
        return 0.0;
    if (rows == 1)
        return values[0];
    if (rows == 2)
        return at(1, 1) * at(0, 0) - at(1, 0) * at(0, 1);
    double sum = 0.0;
    for (std::size_t i = 0; i < columns; ++i) {
        const double term = at(0, i) * Minor(0, i).Determinant();
        sum += i % 2 == 0 ? term : -term;
    }
    return sum;
}

GSMatrix GSMatrix::Cofactors() const
{
    GSMatrix result;
    if (rows != columns || !result.Resize(rows, columns) || rows == 1)
        return result;
    for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t j = 0; j < columns; ++j) {
            const double minor = Minor(i, j).Determinant();
            result.at(i, j) = (i + j) % 2 == 0 ? minor : -minor;
        }
    return result;
}

std::size_t GSMatrix::Rank() const
{
    double work[MaxSize][MaxSize] = {};
    double largest = 0.0;
    for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t j = 0; j < columns; ++j) {
            work[i][j] = at(i, j);
            largest = std::max(largest, std::fabs(work[i][j]));
        }
    const double tolerance = largest * RankTolerance;
    std::size_t rank = 0;
    for (std::size_t column = 0; column < columns && rank < rows; ++column) {
        std::size_t pivot = rank;
        for (std::size_t i = rank + 1; i < rows; ++i)
            if (std::fabs(work[i][column]) > std::fabs(work[pivot][column]))
                pivot = i;
        if (!(std::fabs(work[pivot][column]) > tolerance))
            continue;
        std::swap(work[pivot], work[rank]);
        for (std::size_t i = rank + 1; i < rows; ++i) {
            const double factor = work[i][column] / work[rank][column];
            for (std::size_t j = column; j < columns; ++j)
                work[i][j] -= factor * work[rank][j];
        }
        ++rank;
    }
    return rank;
}

// For a square matrix of full rank whose determinant is merely small (a well-conditioned
// matrix of small elements): there the pseudo-inverse is the inverse.
bool GSMatrix::GaussJordanInverse(GSMatrix& out) const
{
    const std::size_t n = rows;
    double work[MaxSize][2 * MaxSize] = {};
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j)
            work[i][j] = at(i, j);
        work[i][n + i] = 1.0;
    }
    for (std::size_t column = 0; column < n; ++column) {
        std::size_t pivot = column;
        for (std::size_t i = column + 1; i < n; ++i)
            if (std::fabs(work[i][column]) > std::fabs(work[pivot][column]))
                pivot = i;
        if (work[pivot][column] == 0.0)
            return false;
        std::swap(work[pivot], work[column]);
        const double scale = work[column][column];
        for (std::size_t j = 0; j < 2 * n; ++j)
            work[column][j] /= scale;
        for (std::size_t i = 0; i < n; ++i) {
            if (i == column)
                continue;
            const double factor = work[i][column];
            for (std::size_t j = 0; j < 2 * n; ++j)
                work[i][j] -= factor * work[column][j];
        }
    }
    GSMatrix result;
    result.Resize(n, n);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            result.at(i, j) = work[i][n + j];
    out = result;
    return true;
}

bool GSMatrix::Inverse(GSMatrix& out) const
{
    if (rows < 1 || rows > MaxSize || columns < 1 || columns > MaxSize)
        return false;
    const double determinant = Determinant();
    if (std::fabs(determinant) >= SingularDeterminant) {
        GSMatrix adjugate = Cofactors().Transpose();
        for (std::size_t i = 0; i < rows * columns; ++i)
            adjugate.values[i] /= determinant;
        out = adjugate;
        return true;
    }
    // Without full rank there is no inverse, and the pseudo-inverse below would ask for the
    // inverse of another singular matrix without end.
    if (Rank() < std::min(rows, columns))
        return false;
    if (rows == columns)
        return GaussJordanInverse(out);
    GSMatrix inner;
    const GSMatrix transposed = Transpose();
    if (rows < columns) {
        if (!Multiply(transposed).Inverse(inner))
            return false;
        out = transposed.Multiply(inner);
    } else {
        if (!transposed.Multiply(*this).Inverse(inner))
            return false;
        out = inner.Multiply(transposed);
    }
    return true;
}
