// Writes realistic MYM exports of any size, in the line layout (MYM 9.0 and later) or the
// stream layout (earlier versions), for benchmarks and for seeding the fuzzer.
//
//   generate line|stream COUNT|SIZE SEED [--distinct-categories N] [-o FILE]
//            [--colliding-categories N | --random-categories N] [--transactions FILE]
//
// COUNT is a number of transactions; SIZE is a number of bytes with the suffix B, kB, MB or
// GB (decimal: 100MB is 100,000,000 bytes), and the export ends with the transaction that
// reaches it. The same arguments always give the same bytes. Without -o the export goes to
// the standard output. At the end one line goes to the standard error:
//   transactions T category_lines C split_transactions S bytes B
// T and C are the totals a conversion with splits kept must show (line mode: T and C; stream
// mode: T and 0).
//
// What an export holds: a title line; transactions on varied dates (one- and two-digit
// months and days, four-digit years) with the amount in either column (line layout), check
// numbers or none, payees, address and memo lines, and splits of 2 to 4 category lines.
// Categories come from a few hundred names with colons, slashes and long names; with
// --distinct-categories N every category line takes the next of N distinct long names, each
// with a colon and a slash among its first 15 characters, so that all three registries of
// adjusted names grow to N entries. With --colliding-categories N the category lines take, in
// turn, N names of 16 bytes that share one value of the registries' former, unkeyed hash
// (bench/colliding_names.h); with --random-categories N, N random names of the same shape.
//
// With --transactions FILE, FILE receives one line per transaction, in the export's order,
// saying what the export holds in plain terms, for tests that check a conversion by a route
// of their own (fields separated by tabs):
//   DATE  PAYEE  TOTAL  CATEGORY=AMOUNT;CATEGORY=AMOUNT...
// DATE as the export writes it (m/d/yyyy); PAYEE as in the export; TOTAL and each category
// line's AMOUNT with their meaning's sign: a payment and an expense negative, a deposit and
// any other category line positive; the category names as in the export, in its order.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "colliding_names.h"

namespace {

// splitmix64: small, fast and the same on every platform.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  /// A number from 0 to n - 1.
  uint64_t Below(uint64_t n) { return Next() % n; }
  /// True with the chance `percent` in 100.
  bool Chance(int percent) { return Below(100) < static_cast<uint64_t>(percent); }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[Below(items.size())];
  }

 private:
  uint64_t state_;
};

const std::vector<std::string> kPayees = {"Grocer Inc",
                                          "Corner Grocery",
                                          "Acme Payroll",
                                          "Gas Station",
                                          "Cafe",
                                          "Hardware Store",
                                          "City Water Department",
                                          "Northern Electric Cooperative",
                                          "Dr. Samuel Whitfield DDS",
                                          "Main Street Pharmacy",
                                          "First National Bank",
                                          "Mortgage Servicing Center",
                                          "Green Valley Nursery",
                                          "Book Nook",
                                          "Pizza Palace",
                                          "Quick Lube #42",
                                          "Riverside Veterinary Clinic",
                                          "St. Mary's Church",
                                          "Telco Wireless",
                                          "Cable Vision of the Tri-County Area",
                                          "Office Supply Depot",
                                          "Jones & Sons Plumbing",
                                          "Fitness Club",
                                          "Public Library",
                                          "Insurance Group of America",
                                          "Shoe Outlet",
                                          "Department Store",
                                          "Farmers Market",
                                          "Transit Authority",
                                          "Parking Garage 7",
                                          "Movie Theater",
                                          "Music Shop",
                                          "Toy Chest",
                                          "Dry Cleaners",
                                          "Bakery on 5th",
                                          "Lumber Yard",
                                          "County Tax Collector",
                                          "State Revenue Office",
                                          "Credit Union",
                                          "Auto Parts Warehouse",
                                          "Tire Center",
                                          "Dentist",
                                          "Optician",
                                          "Florist",
                                          "Post Office",
                                          "Computer Store",
                                          "Garden Center",
                                          "Hotel Grand",
                                          "Airline Tickets",
                                          "Car Rental",
                                          "Camp Pinewood",
                                          "School District 12",
                                          "Piano Lessons",
                                          "Daycare",
                                          "Pet Supplies Plus",
                                          "Ice Cream Parlor",
                                          "Butcher",
                                          "Wine Cellar",
                                          "Newsstand",
                                          "Hospital Billing",
                                          "Landscaping by Lee"};

const std::vector<std::string> kParents = {"Auto",
                                           "Utilities",
                                           "Household",
                                           "Food",
                                           "Medical",
                                           "Insurance",
                                           "Taxes",
                                           "Gifts",
                                           "Charitable Donation",
                                           "Entertainment",
                                           "Education",
                                           "Childcare",
                                           "Clothing",
                                           "Home Improvement",
                                           "Travel",
                                           "Pets",
                                           "Recreation",
                                           "Subscriptions",
                                           "Bank Charges",
                                           "Salary",
                                           "Investment Income",
                                           "Personal Care",
                                           "Office Expenses"};

const std::vector<std::string> kChildren = {"Fuel",
                                            "Parts",
                                            "Service",
                                            "Gas/Electric",
                                            "Water",
                                            "Phone",
                                            "Groceries",
                                            "Dining Out",
                                            "Doctor",
                                            "Dentist/Orthodontist",
                                            "Prescriptions",
                                            "Life",
                                            "Homeowners/Renters",
                                            "Property",
                                            "Federal Income",
                                            "Birthday",
                                            "Holiday",
                                            "Church",
                                            "Other",
                                            "Movies/Theater",
                                            "Books",
                                            "Tuition",
                                            "Supplies",
                                            "Repairs",
                                            "Lodging",
                                            "Airfare",
                                            "Veterinary",
                                            "Sports Equipment",
                                            "Newspapers/Magazines",
                                            "Service Charge",
                                            "Interest",
                                            "Dividends",
                                            "Bonus"};

const std::vector<std::string> kMemos = {"Weekly shopping",
                                         "Monthly bill",
                                         "Reimbursable - submit expense report",
                                         "Paid in full",
                                         "Deposit for summer",
                                         "Second installment",
                                         "Birthday present for Ann",
                                         "See receipt in folder 1993/Q4",
                                         "Split with roommate",
                                         "Annual renewal",
                                         "Includes late fee of 5.00",
                                         "Cash back 20.00",
                                         "Tax deductible"};

const std::vector<std::string> kStreets = {"12 Main St", "400 Oak Avenue, Suite 12", "PO Box 1138",
                                           "77 Industrial Parkway", "1 Market Square"};
const std::vector<std::string> kTowns = {"Springfield, IL 62704", "Riverton, WY 82501",
                                         "Lakeside, CA 92040", "Portland, ME 04101"};

const std::vector<std::string> kFlags = {"I", "T", "X"};

// A few hundred category names: a parent alone, or parent:child (colons and slashes among the
// first 15 characters or further on, names longer and shorter than 15).
std::vector<std::string> CategoryNames() {
  std::vector<std::string> names(kParents);
  for (const std::string& parent : kParents) {
    for (const std::string& child : kChildren) names.push_back(parent + ":" + child);
  }
  return names;
}

// The next of N distinct names; i runs over a permutation of 0 to N - 1 so that the names
// reach the registries in no particular order.
class DistinctNames {
 public:
  explicit DistinctNames(uint64_t n) : n_(n) {
    step_ = 2654435761ULL % n_;
    while (Gcd(step_, n_) != 1) ++step_;
  }
  std::string Next() {
    uint64_t i = (next_++ * step_ + 12345) % n_;
    char name[96];
    // "PRJ000123:A/Site" puts a colon at 10 and a slash at 12; the name is 40 or more long.
    std::snprintf(name, sizeof name, "PRJ%06" PRIu64 ":%c/Site %" PRIu64 " materials and labour", i,
                  static_cast<char>('A' + i % 26), i * 7 % 1000);
    return name;
  }

 private:
  static uint64_t Gcd(uint64_t a, uint64_t b) { return b == 0 ? a : Gcd(b, a % b); }
  uint64_t n_;
  uint64_t step_;
  uint64_t next_ = 0;
};

struct Totals {
  uint64_t transactions = 0;
  uint64_t category_lines = 0;
  uint64_t split_transactions = 0;
  uint64_t bytes = 0;
};

class Writer {
 public:
  explicit Writer(FILE* file) : file_(file) {}
  ~Writer() { Flush(); }
  void Line(const std::string& text) {
    buffer_ += text;
    buffer_ += "\r\n";
    bytes_ += text.size() + 2;
    if (buffer_.size() > (1 << 20)) Flush();
  }
  uint64_t bytes() const { return bytes_; }
  void Flush() {
    if (!buffer_.empty() &&
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
      std::perror("generate: write");
      std::exit(1);
    }
    buffer_.clear();
  }

 private:
  FILE* file_;
  std::string buffer_;
  uint64_t bytes_ = 0;
};

std::string Cents(uint64_t cents) {
  char text[32];
  std::snprintf(text, sizeof text, "%" PRIu64 ".%02" PRIu64, cents / 100, cents % 100);
  return text;
}

// Walks the calendar one to three days at a time from 1/1/1990.
class Calendar {
 public:
  std::string Advance(Random& random) {
    if (random.Chance(60)) day_ += 1 + random.Below(3);
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    while (day_ > kDays[month_ - 1]) {
      day_ -= kDays[month_ - 1];
      if (++month_ > 12) {
        month_ = 1;
        if (++year_ > 2029) year_ = 1990;
      }
    }
    return std::to_string(month_) + "/" + std::to_string(day_) + "/" + std::to_string(year_);
  }

 private:
  int day_ = 1, month_ = 1, year_ = 1990;
};

// One transaction's amounts: the total and 1 to 4 category amounts that add up to it.
std::vector<uint64_t> Allocation(Random& random, uint64_t total, bool split) {
  if (!split) return {total};
  size_t parts = 2 + random.Below(3);
  std::vector<uint64_t> amounts;
  uint64_t left = total;
  for (size_t i = 0; i + 1 < parts; ++i) {
    uint64_t share = 1 + random.Below(left - (parts - 1 - i));
    amounts.push_back(share);
    left -= share;
  }
  amounts.push_back(left);
  return amounts;
}

class Generator {
 public:
  Generator(bool line_layout, bool mixed_flags, uint64_t seed, uint64_t distinct, Writer& out,
            FILE* listing)
      : line_layout_(line_layout),
        mixed_flags_(mixed_flags),
        random_(seed),
        out_(out),
        listing_(listing),
        names_(CategoryNames()) {
    if (distinct > 0) distinct_.emplace_back(distinct);
  }

  /// The category lines take these names in turn instead.
  void UseNames(std::vector<std::string> names) { own_names_ = std::move(names); }

  void Title() {
    out_.Line(line_layout_ ? "\"Checking\",\"Bank\",\"Account export\""
                           : "Checking account export");
  }

  void Transaction(Totals& totals) {
    std::string date = calendar_.Advance(random_);
    bool deposit = random_.Chance(15);
    uint64_t total = deposit ? 50000 + random_.Below(400000) : 100 + random_.Below(30000);
    bool split = random_.Chance(25) && total >= 4;
    std::vector<uint64_t> amounts = Allocation(random_, total, split);
    std::string payee = random_.Pick(kPayees);
    std::string number;
    if (!deposit && random_.Chance(40)) number = std::to_string(1000 + check_++);
    if (line_layout_) {
      LineTransaction(date, deposit, total, amounts, payee, number);
    } else {
      StreamTransaction(date, total, amounts, payee, number);
    }
    ++totals.transactions;
    totals.category_lines += amounts.size();
    if (split) ++totals.split_transactions;
  }

 private:
  std::string Category() {
    if (!distinct_.empty()) return distinct_[0].Next();
    if (!own_names_.empty()) return own_names_[next_own_++ % own_names_.size()];
    return random_.Pick(names_);
  }

  // One line of the --transactions listing; `categories` holds "NAME=AMOUNT" items.
  void List(const std::string& date, const std::string& payee, const std::string& total,
            const std::vector<std::string>& categories) {
    if (listing_ == nullptr) return;
    std::string line = date + "\t" + payee + "\t" + total + "\t";
    for (size_t i = 0; i < categories.size(); ++i) line += (i ? ";" : "") + categories[i];
    line += "\n";
    if (std::fputs(line.c_str(), listing_) == EOF) {
      std::perror("generate: --transactions");
      std::exit(1);
    }
  }

  void LineTransaction(const std::string& date, bool deposit, uint64_t total,
                       const std::vector<uint64_t>& amounts, std::string payee,
                       const std::string& number) {
    std::string key;
    for (;;) {
      // Deposits stand in the first amount column, payments in the second, where the
      // conversion makes them negative; the category amounts carry the same sign.
      key = "\"" + date + "\",";
      key += deposit ? Cents(total) + ",\"\",\"\","
                     : "\"\"," + Cents(total) + "," + (number.empty() ? "\"\"" : number) + ",";
      key += "\"" + payee + "\",";
      // Two transactions in a row with the same leading fields would be read as one.
      if (key != last_key_) break;
      payee += " ";
    }
    last_key_ = key;
    const std::string sign = deposit ? "" : "-";
    std::vector<std::string> listed;
    std::string category = Category();
    listed.push_back(category + "=" + sign + Cents(amounts[0]));
    out_.Line(key + sign + Cents(amounts[0]) + ",\"" + category + "\"");
    // Address and memo lines follow the transaction line: they are kept only before a
    // further split line.
    if (random_.Chance(10)) {
      out_.Line("\"\",\"\",\"\",\"\",\"" + random_.Pick(kStreets) + "\"");
      if (random_.Chance(50)) out_.Line("\"\",\"\",\"\",\"\",\"" + random_.Pick(kTowns) + "\"");
    }
    if (random_.Chance(30)) {
      out_.Line("\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"" + random_.Pick(kMemos) + "\"");
    }
    for (size_t i = 1; i < amounts.size(); ++i) {
      category = Category();
      listed.push_back(category + "=" + sign + Cents(amounts[i]));
      out_.Line(key + sign + Cents(amounts[i]) + ",\"" + category + "\"");
    }
    if (random_.Chance(3)) out_.Line("");
    List(date, payee, sign + Cents(total), listed);
  }

  void StreamTransaction(const std::string& date, uint64_t total,
                         const std::vector<uint64_t>& amounts, const std::string& payee,
                         const std::string& number) {
    out_.Line("\"" + date + "\", \"\", " + Cents(total) + " ," +
              (number.empty() ? "\"\"" : number) + ", \"" + payee + "\",");
    if (random_.Chance(10)) {
      out_.Line("          \"" + random_.Pick(kStreets) + "\"");
      if (random_.Chance(50)) out_.Line("          \"" + random_.Pick(kTowns) + "\"");
    }
    std::vector<std::string> listed;
    for (uint64_t amount : amounts) {
      // E marks an expense: its amount becomes negative like the transaction's, so the split
      // adds up. With --mixed-flags another flag now and then leaves it positive: the split
      // then no longer adds up (a one-line transaction would become a split one, so only
      // splits get one).
      std::string flag = "E";
      if (mixed_flags_ && amounts.size() > 1 && random_.Chance(20)) flag = random_.Pick(kFlags);
      std::string category = Category();
      listed.push_back(category + "=" + (flag == "E" ? "-" : "") + Cents(amount));
      out_.Line("            " + Cents(amount) + ", \"" + category + "\", \"" + flag + "\"");
    }
    // A memo line ends the transaction and takes the next line's first byte with it, so an
    // empty line follows it; an end line takes its own line end.
    if (random_.Chance(40)) {
      out_.Line("     \"" + random_.Pick(kMemos) + "\"");
      out_.Line("");
    } else {
      out_.Line("     X");
    }
    // The amount stands in the second column: a payment.
    List(date, payee, "-" + Cents(total), listed);
  }

  bool line_layout_;
  bool mixed_flags_;
  Random random_;
  Writer& out_;
  FILE* listing_;
  std::vector<std::string> names_;
  std::vector<DistinctNames> distinct_;
  std::vector<std::string> own_names_;
  size_t next_own_ = 0;
  Calendar calendar_;
  uint64_t check_ = 0;
  std::string last_key_;
};

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: generate line|stream COUNT|SIZE SEED [--distinct-categories N] "
               "[--colliding-categories N | --random-categories N] [--mixed-flags] [-o FILE] "
               "[--transactions FILE]\n"
               "  COUNT: transactions; SIZE: bytes with B, kB, MB or GB\n");
  std::exit(2);
}

// "123" is a count; "100MB" a size.
bool ParseAmount(const std::string& text, uint64_t& value, bool& is_size) {
  char* end = nullptr;
  value = std::strtoull(text.c_str(), &end, 10);
  if (end == text.c_str()) return false;
  std::string suffix(end);
  is_size = !suffix.empty();
  if (suffix.empty()) return true;
  if (suffix == "B") return true;
  if (suffix == "kB" || suffix == "KB") return value *= 1000, true;
  if (suffix == "MB") return value *= 1000000, true;
  if (suffix == "GB") return value *= 1000000000, true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string output, listing_name;
  uint64_t distinct = 0, colliding = 0, random_names = 0;
  bool mixed_flags = false;
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size()) {
      output = args[++i];
    } else if (args[i] == "--transactions" && i + 1 < args.size()) {
      listing_name = args[++i];
    } else if (args[i] == "--mixed-flags") {
      mixed_flags = true;
    } else if (args[i] == "--distinct-categories" && i + 1 < args.size()) {
      distinct = std::strtoull(args[++i].c_str(), nullptr, 10);
      if (distinct == 0) Usage();
    } else if (args[i] == "--colliding-categories" && i + 1 < args.size()) {
      colliding = std::strtoull(args[++i].c_str(), nullptr, 10);
      if (colliding == 0) Usage();
    } else if (args[i] == "--random-categories" && i + 1 < args.size()) {
      random_names = std::strtoull(args[++i].c_str(), nullptr, 10);
      if (random_names == 0) Usage();
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 3 || (positional[0] != "line" && positional[0] != "stream")) Usage();
  uint64_t amount = 0;
  bool is_size = false;
  if (!ParseAmount(positional[1], amount, is_size)) Usage();
  uint64_t seed = std::strtoull(positional[2].c_str(), nullptr, 10);

  FILE* file = output.empty() ? stdout : std::fopen(output.c_str(), "wb");
  if (file == nullptr) {
    std::perror(output.c_str());
    return 1;
  }
  FILE* listing = nullptr;
  if (!listing_name.empty() && (listing = std::fopen(listing_name.c_str(), "w")) == nullptr) {
    std::perror(listing_name.c_str());
    return 1;
  }
  Totals totals;
  {
    Writer out(file);
    Generator generator(positional[0] == "line", mixed_flags, seed, distinct, out, listing);
    if (colliding > 0) generator.UseNames(colliding_names::Colliding(colliding));
    if (random_names > 0)
      generator.UseNames(colliding_names::RandomOfTheSameShape(random_names, seed));
    generator.Title();
    while (is_size ? out.bytes() < amount : totals.transactions < amount) {
      generator.Transaction(totals);
    }
    totals.bytes = out.bytes();
  }
  if (file != stdout && std::fclose(file) != 0) {
    std::perror(output.c_str());
    return 1;
  }
  if (listing != nullptr && std::fclose(listing) != 0) {
    std::perror(listing_name.c_str());
    return 1;
  }
  std::fflush(stdout);
  std::fprintf(stderr,
               "transactions %" PRIu64 " category_lines %" PRIu64 " split_transactions %" PRIu64
               " bytes %" PRIu64 "\n",
               totals.transactions, totals.category_lines, totals.split_transactions, totals.bytes);
  return 0;
}
