"""The game's random generator, for tests' expected draws: each draw
multiplies the seed word by 0xA8351D63 (mod 2^32), keeps the product as the
new seed and answers its bits 6 to 20, (seed >> 6) & 0x7FFF.

Run as a program: game_random.py SEED COUNT prints the COUNT draws from
SEED, one hexadecimal value a line, then the seed they leave."""
import sys

MULTIPLIER = 0xA8351D63


class GameRandom:
    def __init__(self, seed):
        self.seed = seed & 0xFFFFFFFF

    def draw(self):
        self.seed = (self.seed * MULTIPLIER) & 0xFFFFFFFF
        return (self.seed >> 6) & 0x7FFF

    def draws(self, count):
        return [self.draw() for _ in range(count)]


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: game_random.py SEED COUNT\n")
        return 2
    try:
        seed, count = int(argv[1], 0), int(argv[2], 0)
    except ValueError:
        sys.stderr.write("game_random.py: SEED and COUNT must be integers\n")
        return 2
    if count < 0:
        sys.stderr.write("game_random.py: COUNT must not be negative\n")
        return 2
    r = GameRandom(seed)
    for d in r.draws(count):
        print("%04X" % d)
    print("seed %08X" % r.seed)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
