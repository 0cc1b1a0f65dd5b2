// How a child is known by name. Children type their names as they please ("giulia",
// "Giulia ", "giu lia"): upper and lower case and spaces never tell two children apart,
// in a class's records or anywhere else a name is looked up. Names here are UTF-8.
#pragma once

#include <memory>
#include <string>

class QCollator;

namespace Numerella {

// The key a child is known by: the name case-folded, without any space.
std::string ChiaveAlunno(const std::string& name);
// Whether two names are one child's.
bool StessoAlunno(const std::string& a, const std::string& b);
// A name without the spaces (and other blanks) before and after it.
std::string SenzaSpaziAttorno(const std::string& name);

// Whether a child could have typed this name in the name box: well-formed UTF-8, not
// blank, at most kLunghezzaNome characters, each one the name box takes (Windows-1252,
// no control character), and no folder separator. Only such names are offered to a
// child as the class's: a record planted in the shared folder may name anything.
inline constexpr int kLunghezzaNome = 20;
bool NomeDigitabile(const std::string& name);

// Names in the order a person sorts them: "Anna" before "bruno", "Alunno 2" before
// "Alunno 10". Its copies share one collator.
class ComeUnaPersona {
  public:
    ComeUnaPersona();
    bool operator()(const std::string& a, const std::string& b) const;

  private:
    std::shared_ptr<const QCollator> collator_;
};

}  // namespace Numerella
