// The one compiled copy of std::string's members that stringinstance.h asks for.
#include <string>

template class std::basic_string<char>;
