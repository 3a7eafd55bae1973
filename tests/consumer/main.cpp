// Builds against the installed package only: the headers under
// include/quilmore and the library found by find_package(Quilmore).
#include "foundations/JoxStreamFormat.h"
#include "foundations/QuilMatrix.h"

#include <iostream>

int main()
{
   using namespace Quilmore;
   QuilMatrix<REAL> diagonal(2, 2);
   diagonal = 2, 0, 0, 4;
   const QuilMatrix<REAL> inverse = InvertMatrix(diagonal);
   std::cout << "Quilmore consumer: " << FormatFloat(inverse(1, 1), 6, 3) << std::endl;
   return inverse(0, 0) == 0.5f && inverse(1, 1) == 0.25f ? 0 : 1;
}
