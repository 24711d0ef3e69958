#include <vector>

// The game-driving fuzzers see a whole frame's code per input: with so many
// features libFuzzer's entropic schedule costs more than the frame itself, so
// they default to the plain one. A flag given on the command line still wins.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static char plainSchedule[] = "-entropic=0";
    static std::vector<char*> arguments;
    arguments.assign(*argv, *argv + *argc);
    arguments.insert(arguments.begin() + 1, plainSchedule);
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size()) - 1;
    *argv = arguments.data();
    return 0;
}
