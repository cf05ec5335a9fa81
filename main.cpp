// morvel: the probability of a recession within twelve months, from three
// interest rates typed at the console.

int main() { return 0; }
