// The one compiled copy of std::string's members that stringinstance.h asks for.
#include <string>

template class std::basic_string<char>;
template std::basic_string<char>::basic_string(const char*, const std::allocator<char>&);
