// Inversion of the (small, symmetric) normal matrix of a least-squares fit.
#pragma once

#include <exception>
#include <string>
#include <vector>

namespace ExtLib {

// A matrix that cannot be inverted; the message is "Singular".
class MtxErr : public std::exception {
public:
    explicit MtxErr(std::wstring message);
    const wchar_t* Message() const noexcept { return message.c_str(); }
    const char* what() const noexcept override { return narrowMessage.c_str(); }

private:
    std::wstring message;
    std::string narrowMessage;
};

} // namespace ExtLib

// A square matrix as a vector of rows.
using NormalMatrix = std::vector<std::vector<double>>;

// Replaces a by its inverse: Crout LU decomposition with implicit partial pivoting, then one solution per unit
// vector. Throws ExtLib::MtxErr when a row is all zeros.
void InvertMatrix(NormalMatrix& a);
