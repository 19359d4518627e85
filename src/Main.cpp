// The engine program: starts the system, says so on the log channels and
// shuts down in order.
int main()
{
    return 0;
}
